#include "core/settings/ChavesIni.h"
#include "core/settings/IniFile.h"
#include "tests/fakes/superfacil/RelogioClienteFake.h"
#include "tests/support/EsquemaTeste.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// drennic run from a folder of its own holding its sistema.ini; it starts listening
// five seconds after start.
class DrennicTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        programa = pasta.filePath(QStringLiteral("drennic"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(DRENNIC_PROGRAMA), programa));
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
        gravar(ini, Chaves::Debug, true);
    }
    void TearDown() override
    {
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished();
        }
    }

    QTemporaryDir pasta;
    QString programa;
    quint16 porta = 0;
    QProcess processo;
};

TEST_F(DrennicTest, SigtermDesconectaOsRelogios)
{
    QSqlQuery q(conexao());
    ASSERT_TRUE(
        q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento) values ('SF', 'REPSUP')")));
    const int id = q.lastInsertId().toInt();
    banco().executar(
        QStringLiteral(
            "insert into tbconfigrepsup (idcoletor, nr_rep, mac) values (%1, '00014003750000005', 'M')")
            .arg(id));

    processo.start(programa, {});
    ASSERT_TRUE(processo.waitForStarted());
    RelogioClienteFake relogio;
    relogio.nrRep = "00014003750000005";
    bool desconectado = false;
    QObject::connect(&relogio, &RelogioClienteFake::desconectado, [&] { desconectado = true; });
    // The service listens five seconds after start: the clock calls until it answers.
    for (int tentativa = 0; tentativa < 30 && relogio.pedidos.isEmpty(); ++tentativa) {
        if (!relogio.conectado())
            relogio.conecta(porta);
        QTest::qWait(500);
    }
    ASSERT_FALSE(relogio.pedidos.isEmpty());
    EXPECT_TRUE(relogio.pedidos.first().payload.startsWith("0+RC+00"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !banco()
                        .linhas(
                            QStringLiteral("select status from tbconectividade where idcoletor = %1").arg(id))
                        .isEmpty();
        },
        10000));

    processo.terminate();
    ASSERT_TRUE(processo.waitForFinished(10000));
    EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(processo.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return desconectado; }, 5000));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("log00014003750000005.txt"))));
}

TEST_F(DrennicTest, PortaOcupadaSaiComErro)
{
    QTcpServer ocupante;
    ASSERT_TRUE(ocupante.listen(QHostAddress::Any, porta));
    processo.start(programa, {});
    ASSERT_TRUE(processo.waitForFinished(20000));
    EXPECT_EQ(processo.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(processo.readAllStandardError()).contains(QString::number(porta)));
}

} // namespace
