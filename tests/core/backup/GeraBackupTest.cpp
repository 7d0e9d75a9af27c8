#include "core/backup/GeraBackup.h"
#include "core/db/ErroBanco.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QDateTime MomentoBackup(QDate(2024, 3, 5), QTime(8, 7, 6));

// Every table of the connected database: its creation statement and its rows, each as
// the text of its values (binaries in hexadecimal, NULL apart from every text).
QMap<QString, QStringList> Retrato(const QSqlDatabase& db)
{
    QMap<QString, QStringList> retrato;
    QSqlQuery tabelas(db);
    EXPECT_TRUE(tabelas.exec(QStringLiteral("show tables")));
    while (tabelas.next()) {
        const QString tabela = tabelas.value(0).toString();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("show create table `%1`").arg(tabela)));
        QStringList& linhas = retrato[tabela];
        linhas << (q.next() ? q.value(1).toString() : QString());
        EXPECT_TRUE(q.exec(QStringLiteral("select * from `%1`").arg(tabela)));
        QStringList linhasDados;
        while (q.next()) {
            QStringList valores;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                valores << (v.isNull() ? QStringLiteral("<NULL>")
                            : v.metaType().id() == QMetaType::QByteArray
                                ? QString::fromLatin1(v.toByteArray().toHex())
                                : v.toString());
            }
            linhasDados << valores.join(QLatin1Char('|'));
        }
        linhasDados.sort();
        linhas << linhasDados;
    }
    return retrato;
}

// Runs the script through the mariadb client, by its absolute path.
void Restaura(const ServidorTeste& servidor, const QString& arquivo)
{
    const QString cliente = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    ASSERT_FALSE(cliente.isEmpty()) << "the mariadb client is not installed";
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("MYSQL_PWD"), servidor.senha);
    processo.setProcessEnvironment(ambiente);
    processo.setStandardInputFile(arquivo);
    processo.start(cliente, {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=tcp"),
                             QStringLiteral("-h"), servidor.host, QStringLiteral("-P"),
                             QString::number(servidor.porta), QStringLiteral("-u"), servidor.usuario,
                             QStringLiteral("--default-character-set=utf8mb4")});
    ASSERT_TRUE(processo.waitForFinished(120000));
    EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
}

QString Gera(const QSqlDatabase& db, const QString& arquivo, TipoBackup tipo,
             const QString& formato = QStringLiteral("yyyy-mm-dd"))
{
    GeraBackup backup(db, formato);
    backup.defineRelogio([] { return MomentoBackup; });
    backup.Gera(arquivo, tipo);
    return QString::fromUtf8(LeArquivo(arquivo));
}

} // namespace

using GeraBackupTest = TesteComEsquema;

TEST_F(GeraBackupTest, BackupCompletoRestauradoPeloClienteDevolveTabelasELinhas)
{
    banco().executar(QStringLiteral(
        "insert into tbcolaborador (matricula, nome, pis, bloqueioini, bloqueiofim, status) values "
        "('00000000000000000057', 'D''ÁVILA \\\\ SOUZA', '012345678901', '2024-02-29', null, 'INCLUIDO'), "
        "('00000000000000004410', 'PRIMEIRA\\nSEGUNDA', null, null, null, null)"));
    QSqlQuery q(conexao());
    ASSERT_TRUE(
        q.prepare(QStringLiteral("insert into tbdigitais (digital, idcolaborador, tipoequipamento, dedo) "
                                 "values (:digital, 1, '7X', 3)")));
    QByteArray modelo;
    for (int i = 0; i < 384; ++i)
        modelo.append(char(i * 7));
    q.bindValue(QStringLiteral(":digital"), modelo);
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into tbbackupafd (datahora, idpermisso, arquivo) values "
                                         "('2024-05-06 13:45:10', 1, :arquivo)")));
    q.bindValue(QStringLiteral(":arquivo"), qCompress(QByteArrayLiteral("0000000001'\\\r\n\x1a\0fim")));
    ASSERT_TRUE(q.exec());
    banco().executar(QStringLiteral("create table tbtestebackup (id int not null auto_increment primary key, "
                                    "valor double, quando datetime, nota varchar(20))"));
    banco().executar(QStringLiteral("insert into tbtestebackup (valor, quando, nota) values "
                                    "(987.5, '2024-05-06 13:45:10', null), (null, null, '')"));
    const QMap<QString, QStringList> original = Retrato(conexao());
    ASSERT_EQ(original.value(QStringLiteral("tbtestebackup")).mid(1),
              (QStringList{QStringLiteral("1|987.5|2024-05-06T13:45:10.000|<NULL>"),
                           QStringLiteral("2|<NULL>|<NULL>|")}));

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("backup.txt"));
    const QString script = Gera(conexao(), arquivo, TipoBackup::Completo);
    EXPECT_TRUE(script.contains(QStringLiteral("'987.50'")));
    EXPECT_TRUE(script.contains(QStringLiteral("'2024-05-06 13:45:10'")));
    EXPECT_TRUE(script.contains(QStringLiteral("'D\\'ÁVILA \\\\ SOUZA'")));

    banco().executar(QStringLiteral("drop database `%1`").arg(banco().nome()));
    Restaura(banco().servidor(), arquivo);
    QSqlDatabase db = conexao();
    db.close();
    ASSERT_TRUE(db.open());
    EXPECT_EQ(Retrato(db), original);

    // Again over the restored database.
    Restaura(banco().servidor(), arquivo);
    EXPECT_EQ(Retrato(db), original);
    banco().executar(QStringLiteral("drop table tbtestebackup"));
}

TEST(GeraBackup, TipoEscolheEstruturaOuDadosEFormataValores)
{
    BancoTeste banco(QStringLiteral("formatobackup"));
    banco.executar(
        QStringLiteral("create table tbnumeros (id int not null, n tinyint, valor double, dia date, "
                       "quando datetime, nome varchar(30), dado longblob, primary key (id))"));
    banco.executar(QStringLiteral("create table tbvazia (id int not null, primary key (id))"));
    banco.executar(
        QStringLiteral("insert into tbnumeros values (1, 7, 987.5, '2024-02-29', '2024-05-06 13:45:10', "
                       "'a''b\\\\c', x'00ff27'), (2, null, null, null, null, null, null)"));
    QSqlQuery q(banco.conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("show create table tbnumeros")) && q.next());
    const QString criaNumeros = q.value(1).toString().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    ASSERT_TRUE(q.exec(QStringLiteral("show create table tbvazia")) && q.next());
    const QString criaVazia = q.value(1).toString().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

    const QString cabecalho = QStringLiteral("/* Data da geração do backup: 05/03/2024 08:07:06*/\r\n"
                                             "create database if not exists `%1`;\r\n"
                                             "use `%1`;\r\n"
                                             "set names utf8mb4;\r\n"
                                             "set foreign_key_checks = 0;\r\n")
                                  .arg(banco.nome());
    const QString estruturaNumeros =
        QStringLiteral("drop table if exists `tbnumeros`;\r\n") + criaNumeros + QStringLiteral(";\r\n\r\n");
    const QString estruturaVazia =
        QStringLiteral("drop table if exists `tbvazia`;\r\n") + criaVazia + QStringLiteral(";\r\n\r\n");
    const QString colunas =
        QStringLiteral("insert into `tbnumeros` (`id`, `n`, `valor`, `dia`, `quando`, `nome`, "
                       "`dado`) values (");
    const QString dadosNumeros =
        colunas +
        QStringLiteral(
            "'1', '7', '987.50', '2024-02-29', '2024-05-06 13:45:10', 'a\\'b\\\\c', X'00ff27');\r\n") +
        colunas + QStringLiteral("'2', NULL, NULL, NULL, NULL, NULL, NULL);\r\n");

    const struct
    {
        TipoBackup tipo;
        QString esperado;
    } casos[] = {
        {TipoBackup::Completo, cabecalho + estruturaNumeros + dadosNumeros + QStringLiteral("\r\n") +
                                   estruturaVazia + QStringLiteral("\r\n")},
        {TipoBackup::Estrutura,
         cabecalho + estruturaNumeros + QStringLiteral("\r\n") + estruturaVazia + QStringLiteral("\r\n")},
        {TipoBackup::Dados, cabecalho + dadosNumeros + QStringLiteral("\r\n") + QStringLiteral("\r\n")},
    };
    QTemporaryDir pasta;
    for (const auto& caso : casos) {
        SCOPED_TRACE(int(caso.tipo));
        EXPECT_EQ(Gera(banco.conexao(), pasta.filePath(QStringLiteral("b.txt")), caso.tipo), caso.esperado);
        EXPECT_EQ(QFile::permissions(pasta.filePath(QStringLiteral("b.txt"))) & 0x0fff,
                  QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    // Another date format, in the settings' notation.
    const QString dados = Gera(banco.conexao(), pasta.filePath(QStringLiteral("b.txt")), TipoBackup::Dados,
                               QStringLiteral("dd/mm/yyyy"));
    EXPECT_TRUE(dados.contains(QStringLiteral("'29/02/2024', '06/05/2024 13:45:10'"))) << dados.toStdString();
}

TEST(GeraBackup, FalhaNoMeioDeixaOArquivoAnterior)
{
    BancoTeste banco(QStringLiteral("falhabackup"));
    banco.executar(QStringLiteral("create table tba (id int not null, primary key (id))"));
    banco.executar(QStringLiteral("create table tbb (id int not null, primary key (id))"));
    banco.executar(QStringLiteral("insert into tba values (1), (2)"));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("backup.txt"));
    {
        QFile anterior(arquivo);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("backup anterior\r\n");
    }

    GeraBackup backup(banco.conexao(), QStringLiteral("yyyy-mm-dd"));
    QList<ProgressoBackup> passos;
    backup.defineProgresso([&](const ProgressoBackup& p) {
        passos << p;
        if (p.tabela == 1 && p.linha == 0) // another workstation drops the second table meanwhile
            banco.executar(QStringLiteral("drop table tbb"));
    });
    EXPECT_THROW(backup.Gera(arquivo, TipoBackup::Completo), ErroBanco);
    EXPECT_EQ(LeArquivo(arquivo), QByteArrayLiteral("backup anterior\r\n"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("backup.txt")});
    // Rows of the first table were reported before the failure.
    ASSERT_GE(passos.size(), 3);
    EXPECT_EQ(passos.at(1).linha, 1);
    EXPECT_EQ(passos.at(1).linhas, 2);
    EXPECT_EQ(passos.at(1).tabelas, 2);

    // A folder that does not exist: nothing written, a file error.
    EXPECT_THROW(backup.Gera(pasta.filePath(QStringLiteral("nao/existe.txt")), TipoBackup::Completo),
                 ErroArquivo);
}

TEST(GeraBackup, FormataValorEFormatoDeData)
{
    EXPECT_EQ(GeraBackup::FormataValor(987.5), QStringLiteral("987.50"));
    EXPECT_EQ(GeraBackup::FormataValor(-0.004), QStringLiteral("-0.00"));
    EXPECT_EQ(GeraBackup::FormataValor(1234567.891), QStringLiteral("1234567.89"));
    const struct
    {
        const char* formato;
        const char* qt;
    } casos[] = {
        {"yyyy-mm-dd", "yyyy-MM-dd"},
        {"dd/mm/yyyy hh:nn:ss", "dd/MM/yyyy HH:mm:ss"},
        {"hh:mm", "HH:mm"},
        {"d/m/yy", "d/M/yy"},
        {"yyyymmdd 'T'", "yyyyMMdd 'T'"},
        {"dd.mm.yyyy X", "dd.MM.yyyy 'X'"},
        {"hh\"h\"nn", "HH'h'mm"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(GeraBackup::FormatoQt(QString::fromUtf8(caso.formato)), QString::fromUtf8(caso.qt))
            << caso.formato;
}
