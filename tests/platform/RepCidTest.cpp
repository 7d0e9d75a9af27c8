/*
 * Exercises the simulated REP clock component: connecting, storing and reading back employees,
 * templates and employer, reading the AFD, and failing on request. The fixture registers a clock
 * under an address and port, and the component reaches it through Conecta, which the data calls
 * need first. Tests then change or inspect the clock directly through the shared reference.
 */
#include "core/Globais.h"
#include "platform/repcid/RepCidSimulado.h"
#include "tests/support/Arquivos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RepCidTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global system folder is a plain prefix, hence the final slash. The old value is kept
        // because the global outlives the test and other tests in the process read it too.
        anterior_ = std::exchange(Globais::PastaSistema, pasta_.path() + u'/');
        relogio.login = QStringLiteral("admin");
        relogio.senha = QStringLiteral("segredo");
    }
    void TearDown() override
    {
        Globais::PastaSistema = anterior_;
        // Clocks are registered statically by address and port, so one left here, with its login
        // or failure settings, would reach the next test.
        RepCidSimulado::limpa();
    }

    RelogioRepCid& relogio = RepCidSimulado::relogio(QStringLiteral("10.0.0.5"), 1818);
    RepCidSimulado componente;

private:
    QTemporaryDir pasta_;
    QString anterior_;
};

TEST_F(RepCidTest, ConnectsOnlyToTheClockOfItsAddressAndPortWithItsLogin)
{
    EXPECT_EQ(componente.Conecta(QStringLiteral("10.0.0.5:1819"), QStringLiteral("admin"),
                                 QStringLiteral("segredo")),
              1); // another port: another clock, which takes any login
    EXPECT_EQ(
        componente.Conecta(QStringLiteral("10.0.0.5:1818"), QStringLiteral("admin"), QStringLiteral("x")), 0);
    // The refused login leaves no connection, not even the one made to port 1819 just before, so a
    // read has no clock to go to.
    EXPECT_THROW(componente.LeAFD(), ErroRepCid);
    EXPECT_EQ(componente.Conecta(QStringLiteral("10.0.0.5:1818"), QStringLiteral("admin"),
                                 QStringLiteral("segredo")),
              1);
    // With the right login the result is still 0, which separates a refused connection from a
    // refused login.
    relogio.recusaConexao = true;
    EXPECT_EQ(componente.Conecta(QStringLiteral("10.0.0.5:1818"), QStringLiteral("admin"),
                                 QStringLiteral("segredo")),
              0);
}

TEST_F(RepCidTest, KeepsEmployeesTemplatesAndEmployerAndFailsTheCallAskedFor)
{
    ASSERT_EQ(componente.Conecta(QStringLiteral("10.0.0.5:1818"), QStringLiteral("admin"),
                                 QStringLiteral("segredo")),
              1);
    EXPECT_TRUE(componente
                    .GravaColaborador(12345678901, QStringLiteral("ANA"), 77, 12, QStringLiteral("926"),
                                      QStringLiteral("77"), 0, 0, 0)
                    .ok);
    EXPECT_TRUE(componente.GravaDigital(12345678901, QStringLiteral("T1")).ok);
    EXPECT_FALSE(componente.GravaDigital(999, QStringLiteral("T1")).ok); // no such employee
    EXPECT_EQ(componente.IniciaListaColaboradores(0).total, 1);
    const ColaboradorRepCid lido = componente.ProximoColaborador();
    EXPECT_EQ(lido.pis, 12345678901);
    EXPECT_EQ(lido.nome, QStringLiteral("ANA"));
    EXPECT_EQ(lido.cartao, 12);
    // The end of the employee list is told by a PIS of zero or less, while the template list below
    // ends with ok false.
    EXPECT_LE(componente.ProximoColaborador().pis, 0);
    ASSERT_TRUE(componente.IniciaLeituraDigitais(12345678901).ok);
    EXPECT_EQ(componente.ProximaDigital().digital, QStringLiteral("T1"));
    EXPECT_FALSE(componente.ProximaDigital().ok);
    EXPECT_TRUE(componente
                    .GravaEmpregador(QStringLiteral("12345678000199"), 1, QStringLiteral("0"),
                                     QStringLiteral("EMPRESA"), QStringLiteral("LOCAL"))
                    .ok);
    EXPECT_EQ(componente.LeEmpregador().razaoSocial, QStringLiteral("EMPRESA"));
    EXPECT_EQ(componente.InformacaoDispositivo().texto, relogio.numeroRep);

    // The failure is tied to the named call: LeEmpregador throws although it worked above, and
    // ApagaColaborador still succeeds.
    relogio.falha = QStringLiteral("LeEmpregador");
    EXPECT_THROW(componente.LeEmpregador(), ErroRepCid);
    EXPECT_TRUE(componente.ApagaColaborador(12345678901).ok);
    EXPECT_TRUE(relogio.colaboradores.isEmpty());
}

TEST_F(RepCidTest, GivesTheAfdBetweenHeaderAndTrailerAndLogsCallsWithoutValues)
{
    relogio.registros = {"0000000013010220240800012345678900", "0000000023010220241200012345678900"};
    ASSERT_EQ(componente.Conecta(QStringLiteral("10.0.0.5:1818"), QStringLiteral("admin"),
                                 QStringLiteral("segredo")),
              1);
    const QStringList linhas = componente.LeAFD().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Two records plus the header and the trailer make four lines. The header has NSR 000000000
    // and type 1, the trailer starts with nine nines.
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_TRUE(linhas.at(0).startsWith(QStringLiteral("0000000001")));
    EXPECT_EQ(linhas.at(1).toLatin1(), relogio.registros.at(0));
    EXPECT_TRUE(linhas.at(3).startsWith(QStringLiteral("999999999")));
    componente.Desconecta();

    const QByteArray log = LeArquivo(RepCidSimulado::arquivoLog());
    // The log must name the call but hold neither the login nor the password given to Conecta.
    EXPECT_TRUE(log.contains("LeAFD"));
    EXPECT_FALSE(log.contains("segredo"));
    EXPECT_FALSE(log.contains("admin"));
}

} // namespace
