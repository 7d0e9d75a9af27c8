/*
 * Exercises the simulated Watch clock: reading punches from a starting point, failing on request,
 * and changing employees and badges. The component talks through a TCP object that holds the
 * address, which selects the clock registered by the fixture. Reads set a start and then step from
 * first to next until nothing is returned, while changes are gathered first and applied by a
 * separate call.
 */
#include "platform/watchcomm/WatchCommSimulado.h"

#include <gtest/gtest.h>

namespace {

class WatchCommTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dates are ten days apart, starting on 1 March, so a date between two punches can
        // serve as a starting point.
        for (int nsr = 1; nsr <= 5; ++nsr)
            relogio.marcacoes << MarcacaoWatch{QString::number(nsr),
                                               QDateTime(QDate(2024, 3, nsr * 10 - 9), QTime(8, 0)),
                                               QStringLiteral("012345678901")};
        tcp.DefineEndereco(QStringLiteral("10.0.0.9"), 3000, 30000);
    }
    void TearDown() override { WatchCommSimulado::limpa(); }

    // The NSRs of the punches read from the current start.
    QStringList nsrs()
    {
        QStringList lidos;
        // The loop ends at the first empty result, so an empty list means that no punch lies at or
        // after the start.
        for (auto m = componente.PrimeiraMarcacao(0, 0, -1, 0); m; m = componente.ProximaMarcacao())
            lidos << m->nsr;
        return lidos;
    }

    RelogioWatch& relogio = WatchCommSimulado::relogio(QStringLiteral("10.0.0.9"), 3000);
    // Declared before componente, which is built from it; members are initialised in declaration
    // order.
    TCPCommSimulado tcp;
    WatchCommSimulado componente{tcp};
};

TEST_F(WatchCommTest, ReadsPunchesFromAnNsrOrADateToTheEnd)
{
    componente.MarcacoesDesdeNsr(QStringLiteral("3"));
    EXPECT_EQ(nsrs(), (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));
    // 12 March falls after punch 2 (11 March) and before punch 3 (21 March), so reading starts at
    // NSR 3.
    componente.MarcacoesDesdeData(QDateTime(QDate(2024, 3, 12), QTime(0, 0)));
    EXPECT_EQ(nsrs(), (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));
    componente.MarcacoesDesdeNsr(QStringLiteral("6"));
    EXPECT_TRUE(nsrs().isEmpty());
    const ConfiguracaoWatch configuracao = componente.LeConfiguracao();
    EXPECT_EQ(configuracao.nsrAtual, QStringLiteral("5"));
    EXPECT_EQ(configuracao.numeroSerieCompleto, relogio.configuracao.numeroSerieCompleto);
}

TEST_F(WatchCommTest, FailsOnDemandAndWithoutAnAddress)
{
    relogio.nsrComFalha = QStringLiteral("4");
    componente.MarcacoesDesdeNsr(QStringLiteral("1"));
    // Punches 1, 2 and 3 are still delivered; the error comes when the reading reaches NSR 4, not
    // when it starts.
    EXPECT_TRUE(componente.PrimeiraMarcacao(0, 0, -1, 0));
    EXPECT_TRUE(componente.ProximaMarcacao());
    EXPECT_TRUE(componente.ProximaMarcacao());
    EXPECT_THROW(componente.ProximaMarcacao(), ErroWatchComm);

    relogio.falha = QStringLiteral("LeEmpregador");
    EXPECT_THROW(componente.LeEmpregador(), ErroWatchComm);
    // Here the call fails without being named in falha.
    relogio.semComunicacao = true;
    EXPECT_THROW(componente.LeConfiguracao(), ErroWatchComm);

    TCPCommSimulado semEndereco;
    WatchCommSimulado outro(semEndereco);
    EXPECT_THROW(outro.LeConfiguracao(), ErroWatchComm);
}

TEST_F(WatchCommTest, EmployeesAndBadgesChangeWhenSent)
{
    componente.AdicionaFuncionario(QStringLiteral("012345678901"), QStringLiteral("ANA"),
                                   QStringLiteral(" "));
    // Adding only queues the employee; the clock changes when EnviaFuncionarios runs.
    EXPECT_TRUE(relogio.funcionarios.isEmpty());
    componente.EnviaFuncionarios(0, 0);
    componente.AdicionaCracha(QStringLiteral("55"), QStringLiteral("012345678901"), 0);
    componente.EnviaCrachas(0);
    EXPECT_EQ(relogio.crachas.value(QStringLiteral("55")), QStringLiteral("012345678901"));
    auto f = componente.PrimeiroFuncionario();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->nome, QStringLiteral("ANA"));
    EXPECT_FALSE(componente.ProximoFuncionario());
    // AdicionaCracha lists a badge for sending or for deletion alike, and the call that follows
    // decides which.
    componente.AdicionaCracha(QStringLiteral("55"), QStringLiteral("012345678901"), 0);
    componente.ApagaCrachas();
    componente.AdicionaExclusao(QStringLiteral("012345678901"));
    componente.ApagaFuncionarios();
    EXPECT_TRUE(relogio.crachas.isEmpty());
    EXPECT_TRUE(relogio.funcionarios.isEmpty());
}

} // namespace
