#include "core/settings/ChavesIni.h"
#include "core/settings/IniFile.h"
#include "service/EscalaTempos.h"
#include "tests/fakes/superfacil/RelogioClienteFake.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// drennic run from a folder of its own (its delays scaled down) serving a Superfacil
// clock in client mode one of whose records carries a wrong NSR.
class DrennicNsrErradoTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(EscalaTempos::Variavel), QStringLiteral("0.02"));
        processo.setProcessEnvironment(ambiente);
        ASSERT_TRUE(pasta.isValid());
        const QString programa = pasta.filePath(QStringLiteral("drennic"));
        ASSERT_TRUE(QFile::copy(ProgramaConstruido(QStringLiteral("drennic")), programa));
        processo.setProgram(programa);
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
        porta = livre.serverPort();
        livre.close();
        IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
        const ParametrosConexao p = banco().parametros();
        gravar(ini, Chaves::HostName, p.host);
        ini.gravarTexto(QStringLiteral("DADOS"), QStringLiteral("porta"), QString::number(p.porta));
        gravar(ini, Chaves::Database, p.banco);
        gravarCredenciais(ini, {p.usuario, p.senha});
        gravar(ini, Chaves::PortaTcp, porta);
    }
    void TearDown() override
    {
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished();
        }
    }

    QTemporaryDir pasta;
    quint16 porta = 0;
    QProcess processo;
};

} // namespace

// One record of 30 carries a wrong NSR, in the middle of a batch of ten, as the last of
// a batch, or 999999999 as the clock's last record. The cycle stores every other record
// under its own NSR and refuses that one as the NSR whose place it took, once (its row,
// its bytes in recusados<id>.err, mode 0600); no cycle fails; punches added later come
// in the next cycles, the refused one never asked for again.
TEST_F(DrennicNsrErradoTest, RegistroComNsrErradoRecusadoNoSeuLugarEOsCiclosSeguem)
{
    struct Caso
    {
        const char* nome;
        int nsr;
        QByteArray campo;
    };
    const Caso casos[] = {
        {"no meio do lote", 15, "000099999"},
        {"no fim do lote", 20, "000099999"},
        {"999999999", 30, "999999999"},
        {"lote que volta", 12, "000000003"},
    };
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbempresa (razaosocial) values ('EMPRESA NSR')")));
    const int idEmpresa = q.lastInsertId().toInt();
    banco().executar(
        QStringLiteral("insert into tbagendamonitora (idempresa, dtimekyvrelogio, dtimetarvelonkyv, "
                       "dtimeconectividade) values (%1, 1, 20, 20)")
            .arg(idEmpresa));
    processo.start();
    ASSERT_TRUE(processo.waitForStarted());
    constexpr int Quantidade = 30;
    int numero = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray nrRep = QByteArray::number(14003750000100 + ++numero).rightJustified(17, '0');
        ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento) values ('SF', "
                                          "'REPSUP')")));
        const int id = q.lastInsertId().toInt();
        banco().executar(
            QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values (%1, '%2', 'M')")
                .arg(id)
                .arg(QString::fromLatin1(nrRep)));
        banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                             .arg(idEmpresa)
                             .arg(id));
        RelogioClienteFake relogio;
        relogio.nrRep = nrRep;
        relogio.memoria.adicionaMarcacoes(Quantidade);
        const QByteArray errado = relogio.memoria.registros[c.nsr].replace(0, 9, c.campo);
        const auto valor = [&](const QString& sql) { return banco().linhas(sql.arg(id)).value(0); };
        const auto armazenados = [&] {
            return valor(
                QStringLiteral("select concat_ws('/', count(*), min(nsr), max(nsr)) from tbafd where "
                               "idcoletor = %1"));
        };
        const auto conferidos = [&] {
            QSqlQuery linhas(conexao());
            EXPECT_TRUE(
                linhas.exec(QStringLiteral("select nsr, conteudo from tbafd where idcoletor = %1").arg(id)));
            int iguais = 0;
            while (linhas.next())
                iguais += linhas.value(0).toInt() != c.nsr &&
                          linhas.value(1).toString().toLatin1() ==
                              relogio.memoria.registros.value(linhas.value(0).toInt());
            return iguais;
        };
        const QString recusados = QStringLiteral(
            "select group_concat(concat_ws('-', nsrinicial, nsrfinal, conteudo)) from tbafdrecusado where "
            "idcoletor = %1");
        const QString umaRecusa = QStringLiteral("%1-%1-%2").arg(c.nsr).arg(QString::fromLatin1(errado));
        const QString erros = pasta.filePath(QStringLiteral("recusados%1.err").arg(id));
        const auto atende = [&](const QString& esperado) {
            return QTest::qWaitFor(
                [&] {
                    if (!relogio.conectado())
                        relogio.conecta(porta);
                    return armazenados() == esperado;
                },
                30000);
        };

        // The clock's last record refused, the highest stored is the one before it.
        const int maior = c.nsr == Quantidade ? Quantidade - 1 : Quantidade;
        EXPECT_TRUE(atende(QStringLiteral("%1/1/%2").arg(Quantidade - 1).arg(maior))) << armazenados().toStdString();
        EXPECT_EQ(conferidos(), Quantidade - 1);
        EXPECT_EQ(valor(recusados), umaRecusa);
        EXPECT_EQ(LeArquivo(erros).count(errado), 1);
        EXPECT_EQ(QFile::permissions(erros),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

        const qsizetype pedidosAntes = relogio.pedidos.size();
        relogio.memoria.adicionaMarcacoes(5);
        EXPECT_TRUE(atende(QStringLiteral("%1/1/%2").arg(Quantidade + 4).arg(Quantidade + 5)))
            << armazenados().toStdString();
        EXPECT_EQ(conferidos(), Quantidade + 4);
        EXPECT_EQ(valor(recusados), umaRecusa) << "told once";
        EXPECT_EQ(LeArquivo(erros).count(errado), 1);
        for (const RelogioClienteFake::Pedido& p : relogio.pedidos.mid(pedidosAntes)) {
            if (p.payload.startsWith("0+RR+")) {
                EXPECT_GT(p.payload.mid(p.payload.lastIndexOf(']') + 1).toInt(), Quantidade)
                    << "asked again: " << p.payload.toStdString();
            }
        }
        EXPECT_EQ(
            valor(QStringLiteral("select count(*) from tblogsincronizador where idcoletor = %1 and status = "
                                 "'FALHA'")),
            QStringLiteral("0"));
    }
}
