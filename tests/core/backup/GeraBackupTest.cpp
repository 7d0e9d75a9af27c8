/*
 * Checks database backups by writing the script with GeraBackup and then either restoring it with
 * the command-line client or comparing its text. Gera fixes the clock and returns the script that
 * was written, and Retrato takes a picture of a whole database, so equality before and after a
 * restore means nothing was lost or altered. Further tests pin the exact text for each backup
 * type, the date formats, and what remains on disk when a backup fails midway.
 */
#include "core/backup/GeraBackup.h"
#include "core/db/ErroBanco.h"
#include "core/schema/Gatilhos.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/FusoHorario.h"
#include "tests/support/RestauraBackup.h"

#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

// A fixed time for the script's header, so that whole scripts can be compared as text.
const QDateTime MomentoBackup(QDate(2024, 3, 5), QTime(8, 7, 6));

// The connected database: its creation, each stored routine, its triggers, and every
// table with its creation statement and its rows, each value as the hexadecimal of the
// server's text of it (no conversion through local time), NULL apart.
QMap<QString, QStringList> Retrato(const QSqlDatabase& db)
{
    QMap<QString, QStringList> retrato;
    QSqlQuery q(db);
    // EXPECT and not ASSERT here and below, because ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(q.exec(QStringLiteral("show create database `%1`").arg(db.databaseName())) && q.next());
    retrato[QStringLiteral("<banco>")] << q.value(1).toString();
    EXPECT_TRUE(q.exec(QStringLiteral("select routine_type, routine_name from information_schema.routines "
                                      "where routine_schema = database()")));
    // The names are collected first because q runs another statement for each routine, which
    // discards the result it was reading.
    QStringList rotinas;
    while (q.next())
        rotinas << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    for (const QString& rotina : std::as_const(rotinas)) {
        EXPECT_TRUE(q.exec(QStringLiteral("show create %1").arg(rotina)) && q.next());
        // Column 1 is the SQL mode the routine was created under and column 2 its creation
        // statement; a restore has to keep both.
        retrato[rotina] << q.value(1).toString() << q.value(2).toString();
    }
    retrato[QStringLiteral("<gatilhos>")] = GatilhosDoBanco(db);
    // A query of its own: q is reused inside the loop while this one is still being read.
    QSqlQuery tabelas(db);
    EXPECT_TRUE(tabelas.exec(QStringLiteral("show tables")));
    while (tabelas.next()) {
        const QString tabela = tabelas.value(0).toString();
        EXPECT_TRUE(q.exec(QStringLiteral("show create table `%1`").arg(tabela)));
        QStringList& linhas = retrato[tabela];
        linhas << (q.next() ? q.value(1).toString() : QString());
        QStringList colunas;
        EXPECT_TRUE(q.exec(QStringLiteral("show fields from `%1`").arg(tabela)));
        while (q.next())
            colunas << QStringLiteral("hex(cast(`%1` as binary))").arg(q.value(0).toString());
        EXPECT_TRUE(
            q.exec(QStringLiteral("select %1 from `%2`").arg(colunas.join(QLatin1Char(',')), tabela)));
        QStringList linhasDados;
        while (q.next()) {
            QStringList valores;
            for (int i = 0; i < colunas.size(); ++i)
                valores << (q.value(i).isNull() ? QStringLiteral("<NULL>") : q.value(i).toString());
            linhasDados << valores.join(QLatin1Char('|'));
        }
        // The select has no order, so rows are sorted to keep the comparison independent of how
        // the server returns them.
        linhasDados.sort();
        linhas << linhasDados;
    }
    return retrato;
}

QString Gera(const QSqlDatabase& db, const QString& arquivo, TipoBackup tipo,
             const QString& formato = QStringLiteral("yyyy-mm-dd"))
{
    // The clock is replaced before the backup runs, because the time goes into the first line of
    // the script.
    GeraBackup backup(db, formato);
    backup.defineRelogio([] { return MomentoBackup; });
    backup.Gera(arquivo, tipo);
    return QString::fromUtf8(LeArquivo(arquivo));
}

} // namespace

using GeraBackupTest = TesteComEsquema;

// One backup is restored three times: on a server without the database, over the restored
// database, and as separate structure and data scripts. After each restore the picture has to
// equal the one taken before the backup. The rows hold values that are easily changed on the way:
// quotes, control characters, binary data, limits of numeric types and NULL beside empty text.
TEST_F(GeraBackupTest, BackupRestauradoPeloClienteEmQualquerModoDevolveTabelasLinhasProcedimentosEGatilhos)
{
    // Meant to break out of a quoted literal. With the quote merely doubled, a session that
    // honours backslashes reads \' as a character and the next quote closes the text; with
    // backslash escapes, a session in NO_BACKSLASH_ESCAPES closes it at the quote. Either way the
    // create table would run as a statement.
    const QString injecao = QStringLiteral("\\');create table injetada (x int);#");
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.prepare(QStringLiteral(
        "insert into tbcolaborador (matricula, nome, pis, bloqueioini, bloqueiofim, status) values "
        "('00000000000000000057', :nome1, '012345678901', '2018-11-04', null, 'INCLUIDO'), "
        "('00000000000000004410', :nome2, null, null, null, null), "
        "('00000000000000004411', :nome3, null, null, null, 'EXCLUIDO')")));
    q.bindValue(QStringLiteral(":nome1"), QStringLiteral("D'ÁVILA \\ SOUZA"));
    q.bindValue(QStringLiteral(":nome2"), QStringLiteral("PRIMEIRA\nSEGUNDA\r\x1a"));
    q.bindValue(QStringLiteral(":nome3"), injecao);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(
        q.prepare(QStringLiteral("insert into tbdigitais (digital, idcolaborador, tipoequipamento, dedo) "
                                 "values (:digital, 1, '7X', 3)")));
    QByteArray modelo;
    // 7 is odd, so 256 steps in a row produce each byte value once; 384 bytes therefore include
    // zero, quotes, backslash and line ends.
    for (int i = 0; i < 384; ++i)
        modelo.append(char(i * 7));
    q.bindValue(QStringLiteral(":digital"), modelo);
    ASSERT_TRUE(q.exec());
    // Midnight of a daylight-saving start day, which local time in Brazil skips.
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into tbbackupafd (datahora, idpermisso, arquivo) values "
                                         "('2018-11-04 00:00:00', 1, :arquivo)")));
    q.bindValue(QStringLiteral(":arquivo"), qCompress(QByteArrayLiteral("0000000001'\\\r\n\x1a\0fim")));
    ASSERT_TRUE(q.exec());
    banco().executar(QStringLiteral(
        "create table tbtestebackup (id int not null auto_increment primary key, valor double, quando "
        "datetime, "
        "dia date, hora time, ano year, preco decimal(10,2), grande bigint unsigned, pequeno tinyint, "
        "tipo enum('A','B'), opcoes set('x','y'), nota varchar(40), texto text, dado blob, "
        "momento timestamp null default null)"));
    // The first row takes edge values such as a negative time and the largest unsigned 64-bit
    // number, the second is NULL in all but its id, and the third has zeros and empty texts, which
    // must not come back as NULL.
    ASSERT_TRUE(q.prepare(QStringLiteral(
        "insert into tbtestebackup (valor, quando, dia, hora, ano, preco, grande, pequeno, tipo, opcoes, "
        "nota, "
        "texto, dado, momento) values (987.5, '2018-11-04 00:00:00', '2018-11-04', '-13:45:10', 2024, "
        "-12.34, "
        "18446744073709551615, -7, 'B', 'x,y', :nota, :texto, x'00ff275c', '2018-11-04 00:30:00'), "
        "(null, null, null, null, null, null, null, null, null, null, null, null, null, null), "
        "(0, '2024-05-06 13:45:10', '2024-02-29', '23:59:59', 1999, 0, 0, 0, 'A', '', '', '', '', null)")));
    q.bindValue(QStringLiteral(":nota"), injecao);
    // The final \\n is a backslash and the letter n, and must not return as a line break.
    q.bindValue(QStringLiteral(":texto"), QStringLiteral("Ação \\ 'x' \"y\" \\n"));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    const QMap<QString, QStringList> original = Retrato(conexao());
    // The creation statement plus three rows.
    ASSERT_EQ(original.value(QStringLiteral("tbtestebackup")).size(), 4);
    for (const char* rotina :
         {"PROCEDURE spRecebeColab", "PROCEDURE spRecebeColabREP", "PROCEDURE spSincronizaKyv"})
        EXPECT_TRUE(original.contains(QString::fromLatin1(rotina))) << rotina;
    // The count of the changes to the clocks' employee lists, with a trigger per table and event.
    EXPECT_EQ(original.value(QStringLiteral("<gatilhos>")).size(),
              3 * Gatilhos::TabelasDaListaDeColaboradores().size());
    // mid(1) skips the creation statement. The table must hold rows, or a restore that fired the
    // triggers and changed the counts could go unnoticed.
    EXPECT_FALSE(original.value(QStringLiteral("tbversaolistas")).mid(1).isEmpty());

    // Made in a zone where that midnight does not exist, with a date format that holds the time.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("backup.txt"));
    QString script;
    {
        // The time zone is changed just for the writing of the script and goes back at the end of
        // this block.
        const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
        script = Gera(conexao(), arquivo, TipoBackup::Completo, QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    }
    // The midnight went through as the server's text; converted through local time in this zone it
    // would have moved.
    EXPECT_TRUE(script.contains(QStringLiteral("'2018-11-04 00:00:00'")));
    // Texts are written as hexadecimal literals, so their content does not show in the script.
    EXPECT_FALSE(script.contains(QStringLiteral("injetada")));
    // A DEFINER clause would tie the routines and triggers to an account that the restoring server
    // may not have.
    EXPECT_FALSE(script.contains(QStringLiteral("DEFINER")));

    // Restored on a fresh database by the command-line client whose session reads
    // backslashes as plain characters and refuses any altered value.
    banco().executar(QStringLiteral("drop database `%1`").arg(banco().nome()));
    // The database was just dropped, so the script has to create it as well as its tables.
    RestauraPeloCliente(banco().servidor(), arquivo,
                        QStringLiteral("NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES"));
    QSqlDatabase db = conexao();
    // Dropping the database left the session without a current one, so the connection is reopened.
    // db shares the connection that conexao() returns, and is the same one used for the rest of
    // the test.
    db.close();
    ASSERT_TRUE(db.open());
    EXPECT_EQ(Retrato(db), original);

    // Again over the restored database, in the server's own mode.
    RestauraPeloCliente(banco().servidor(), arquivo);
    // Equality here shows that restoring over existing tables replaces them and does not add the
    // rows twice.
    EXPECT_EQ(Retrato(db), original);

    // The structure, then the rows, each a script of its own: the rows fire no trigger.
    const QString estrutura = pasta.filePath(QStringLiteral("estrutura.txt"));
    const QString dados = pasta.filePath(QStringLiteral("dados.txt"));
    Gera(db, estrutura, TipoBackup::Estrutura);
    Gera(db, dados, TipoBackup::Dados);
    banco().executar(QStringLiteral("drop database `%1`").arg(banco().nome()));
    // The order matters: the data script creates no tables, so the structure has to be there
    // first.
    RestauraPeloCliente(banco().servidor(), estrutura);
    RestauraPeloCliente(banco().servidor(), dados);
    db.close();
    ASSERT_TRUE(db.open());
    EXPECT_EQ(Retrato(db), original);
    banco().executar(QStringLiteral("drop table tbtestebackup"));
}

// Compares whole scripts, so a change in a header line, a blank line or the order of tables shows
// up here. The database holds one table with rows and one without, and no routines or triggers, so
// the expected text has no section for them.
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
    // The server breaks lines with \n, while the script uses \r\n throughout.
    const QString criaNumeros = q.value(1).toString().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    ASSERT_TRUE(q.exec(QStringLiteral("show create table tbvazia")) && q.next());
    const QString criaVazia = q.value(1).toString().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

    // NO_AUTO_VALUE_ON_ZERO keeps a stored id of 0 from being replaced by a new number, and the
    // strict mode refuses altered values. A fixed time zone keeps timestamps the same wherever the
    // script is restored, and foreign keys are off so that table order does not matter.
    const QString cabecalho =
        QStringLiteral(
            "/* Data da geração do backup: 05/03/2024 08:07:06*/\r\n"
            "set session sql_mode = 'NO_AUTO_VALUE_ON_ZERO,NO_ENGINE_SUBSTITUTION,STRICT_ALL_TABLES';\r\n"
            "set names utf8mb4;\r\n"
            "set time_zone = '+00:00';\r\n"
            "set foreign_key_checks = 0;\r\n"
            "create database if not exists `%1` character set utf8mb4 collate utf8mb4_unicode_ci;\r\n"
            "use `%1`;\r\n")
            .arg(banco.nome());
    const QString estruturaNumeros =
        QStringLiteral("drop table if exists `tbnumeros`;\r\n") + criaNumeros + QStringLiteral(";\r\n\r\n");
    const QString estruturaVazia =
        QStringLiteral("drop table if exists `tbvazia`;\r\n") + criaVazia + QStringLiteral(";\r\n\r\n");
    const QString colunas =
        QStringLiteral("insert into `tbnumeros` (`id`, `n`, `valor`, `dia`, `quando`, `nome`, "
                       "`dado`) values (");
    // The name was inserted as a'b\c, whose bytes are 61 27 62 5C 63. Numbers and dates are quoted
    // texts, the double has two decimals, and NULL has no quotes.
    const QString dadosNumeros =
        colunas +
        QStringLiteral(
            "'1', '7', '987.50', '2024-02-29', '2024-05-06 13:45:10', X'6127625C63', X'00FF27');\r\n") +
        colunas + QStringLiteral("'2', NULL, NULL, NULL, NULL, NULL, NULL);\r\n");

    // A blank line closes each table's part, even for the empty table in a data backup, hence the
    // two at the end of the last case.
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
        // The mask drops Qt's owner bits, which repeat the user's, and leaves user, group and
        // others. The script holds the whole database, so group and others must have no access.
        EXPECT_EQ(QFile::permissions(pasta.filePath(QStringLiteral("b.txt"))) & 0x0fff,
                  QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    // Other date formats, in the settings' notation: used where the server reads them back.
    const struct
    {
        // A format is used when it has a four-digit year first and no time part. With the day
        // first, a two-digit year or a time part, the script falls back to yyyy-mm-dd, which the
        // server reads without doubt.
        const char* formato;
        const char* valores;
    } formatos[] = {
        {"yyyy/mm/dd", "'2024/02/29', '2024/05/06 13:45:10'"},
        {"yyyy.mm.dd", "'2024.02.29', '2024.05.06 13:45:10'"},
        {"dd/mm/yyyy", "'2024-02-29', '2024-05-06 13:45:10'"},
        {"yyyy-mm-dd hh:nn:ss", "'2024-02-29', '2024-05-06 13:45:10'"},
        {"dd/mm/yy hh:nn", "'2024-02-29', '2024-05-06 13:45:10'"},
        {"yy-mm-dd", "'2024-02-29', '2024-05-06 13:45:10'"},
    };
    for (const auto& formato : formatos) {
        const QString dados = Gera(banco.conexao(), pasta.filePath(QStringLiteral("b.txt")),
                                   TipoBackup::Dados, QString::fromUtf8(formato.formato));
        EXPECT_TRUE(dados.contains(QString::fromUtf8(formato.valores))) << formato.formato << "\n"
                                                                        << dados.toStdString();
    }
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
        // The block closes the file, so its content is on disk before the backup runs.
        QFile anterior(arquivo);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("backup anterior\r\n");
    }

    GeraBackup backup(banco.conexao(), QStringLiteral("yyyy-mm-dd"));
    QList<ProgressoBackup> passos;
    // The drop runs inside the progress call for row 0 of the first table, when the list of tables
    // has already been read, so the backup fails on reaching tbb.
    backup.defineProgresso([&](const ProgressoBackup& p) {
        passos << p;
        if (p.tabela == 1 && p.linha == 0) // another workstation drops the second table meanwhile
            banco.executar(QStringLiteral("drop table tbb"));
    });
    EXPECT_THROW(backup.Gera(arquivo, TipoBackup::Completo), ErroBanco);
    // The old backup must survive whole, so the new script cannot be written straight over it.
    EXPECT_EQ(LeArquivo(arquivo), QByteArrayLiteral("backup anterior\r\n"));
    // A partly written file must not stay behind in the folder either.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("backup.txt")});
    // Rows of the first table were reported before the failure.
    ASSERT_GE(passos.size(), 3);
    // Row 1 of 2 in the first table; the total of two tables still counts the one dropped
    // meanwhile.
    EXPECT_EQ(passos.at(1).linha, 1);
    EXPECT_EQ(passos.at(1).linhas, 2);
    EXPECT_EQ(passos.at(1).tabelas, 2);

    // A folder that does not exist: nothing written, a file error.
    EXPECT_THROW(backup.Gera(pasta.filePath(QStringLiteral("nao/existe.txt")), TipoBackup::Completo),
                 ErroArquivo);
}

TEST(GeraBackup, FormataValorEFormatoDeData)
{
    // Two decimals with a point and no thousands separator. A small negative value rounds to zero
    // but keeps its sign.
    EXPECT_EQ(GeraBackup::FormataValor(987.5), QStringLiteral("987.50"));
    EXPECT_EQ(GeraBackup::FormataValor(-0.004), QStringLiteral("-0.00"));
    EXPECT_EQ(GeraBackup::FormataValor(1234567.891), QStringLiteral("1234567.89"));
    const struct
    {
        // "mm" is the month, except after the hour, where it means minutes as "nn" does: "hh:mm"
        // gives "HH:mm". Hours become HH for the 24-hour clock. A letter with no meaning in the
        // notation, such as X, is quoted so that Qt prints it as it is, and double quotes become
        // single ones.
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
