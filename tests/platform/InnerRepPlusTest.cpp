/*
 * Checks the simulated InnerRepPlus component in three areas: login, record requests and batches.
 * The fixture holds both ends of the link, the component under test and the simulated clock found
 * by address and port. A test sets fields on the clock, drives the component, then compares return
 * codes with what the clock holds. Every test has to connect before it requests records or sends
 * batches, and TearDown calls limpa after each one.
 */
#include "platform/innerrepplus/InnerRepPlusSimulado.h"

#include <gtest/gtest.h>

namespace {

const QString Cpf = QStringLiteral("529.982.247-25");

class InnerRepPlusTest : public ::testing::Test
{
protected:
    void TearDown() override { InnerRepPlusSimulado::limpa(); }

    int conecta(const QString& login = Cpf)
    {
        componente.DefinePorta(3570);
        return componente.Conecta(login, QStringLiteral("10.0.0.7"), QStringLiteral("x"), 0);
    }
    // The state a record request settles on.
    int estadoFinal(int nsr)
    {
        EXPECT_EQ(componente.SolicitaRegistroAFD(nsr), 0);
        // Ten polls cap the wait. A request that never settles leaves the loop and returns its
        // working state, which is below Timeout; the nsrPreso check relies on this.
        for (int i = 0; i < 10; ++i) {
            const int estado = componente.EstadoSolicitacaoRegistro();
            if (estado >= EstadoInner::Timeout)
                return estado;
        }
        return componente.EstadoSolicitacaoRegistro();
    }

    // Address and port must match those used in conecta, or a test would adjust one clock while
    // the component talks to another.
    RelogioInner& relogio = InnerRepPlusSimulado::relogio(QStringLiteral("10.0.0.7"), 3570);
    InnerRepPlusSimulado componente;
};

TEST_F(InnerRepPlusTest, AnswersSixToALoginThatIsNotAValidCpf)
{
    EXPECT_TRUE(InnerRepPlusSimulado::CpfValido(Cpf));
    // The first login is Cpf with its last check digit changed from 5 to 4. Eleven equal digits do
    // satisfy the check digit sums, so that login needs a refusal of its own.
    for (const QString& login :
         {QStringLiteral("52998224724"), QStringLiteral("11111111111"), QStringLiteral("admin"), QString()})
        EXPECT_EQ(conecta(login), 6) << login.toStdString();
    EXPECT_THROW(componente.NumeroSerie(), ErroInnerRepPlus);
    EXPECT_EQ(conecta(), 0);
    EXPECT_EQ(componente.NumeroSerie(), relogio.numeroSerie);
    relogio.resultadoConexao = 1;
    EXPECT_EQ(conecta(), 1);
}

TEST_F(InnerRepPlusTest, RecordRequestsWorkBelowTwoThenAnswerReadyLastOrNone)
{
    relogio.registros = {"0000000013010220240800012345678900", "0000000023010220241200012345678900"};
    relogio.leiturasPorRegistro = 2;
    ASSERT_EQ(conecta(), 0);
    ASSERT_EQ(componente.SolicitaRegistroAFD(1), 0);
    EXPECT_EQ(componente.EstadoSolicitacaoRegistro(), EstadoInner::Sucesso);
    EXPECT_EQ(componente.EstadoSolicitacaoRegistro(), EstadoInner::Sucesso);
    // With leiturasPorRegistro at 2, two polls report work in progress and the third one settles.
    EXPECT_EQ(componente.EstadoSolicitacaoRegistro(), EstadoInner::Timeout);
    componente.PreparaRegistro();
    EXPECT_EQ(componente.TextoRegistro().toLatin1(), relogio.registros.at(0));
    EXPECT_EQ(estadoFinal(2), EstadoInner::Repouso);
    EXPECT_EQ(estadoFinal(3), EstadoInner::Aguardando);
    EXPECT_TRUE(componente.TextoRegistro().isEmpty());

    relogio.nsrPreso = 2;
    EXPECT_LT(estadoFinal(2), EstadoInner::Timeout);
    relogio.nsrRecusado = 1;
    EXPECT_EQ(componente.SolicitaRegistroAFD(1), EstadoInner::Erro);
}

TEST_F(InnerRepPlusTest, BatchesChangeTheClockOnlyWhenSentWithStateZero)
{
    ASSERT_EQ(conecta(), 0);
    componente.IniciaLoteColaboradores();
    componente.AdicionaInclusao(QStringLiteral("ANA"), QStringLiteral("12345678901"), QStringLiteral("7"),
                                QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("ANA"),
                                QStringLiteral("8062"), -1, 0);
    // Adding only fills the batch; the clock changes when EnviaLoteInclusao runs.
    EXPECT_TRUE(relogio.colaboradores.isEmpty());
    EXPECT_EQ(componente.EnviaLoteInclusao(), 0);
    ASSERT_EQ(relogio.colaboradores.size(), 1);
    EXPECT_TRUE(relogio.colaboradores.at(0).verificaDigital);

    componente.IniciaLoteDigitais();
    componente.AdicionaDuasDigitais(QStringLiteral("12345678901"), QStringLiteral("D1"),
                                    QStringLiteral("D2"));
    EXPECT_EQ(componente.EnviaLoteDigitais(), 0);
    EXPECT_EQ(relogio.digitais.value(QStringLiteral("12345678901")),
              (QStringList{QStringLiteral("D1"), QStringLiteral("D2")}));
    componente.IniciaLoteDigitais();
    ASSERT_EQ(componente.SolicitaListaComDigitais(), 0);
    componente.IniciaLoteDigitais();
    componente.AdicionaPisSolicitacao(QStringLiteral("12345678901"));
    EXPECT_EQ(componente.RecebeDigitaisSolicitadas(), 0);
    ASSERT_EQ(componente.QuantidadeDigitais(), 1);
    componente.SelecionaDigital(0);
    EXPECT_EQ(componente.SegundaDigital(), QStringLiteral("D2"));

    for (int estado = EstadoInner::Erro; estado <= EstadoInner::Aguardando; ++estado) {
        relogio.estadoLotes = estado;
        componente.IniciaLoteColaboradores();
        componente.AdicionaExclusao(QStringLiteral("12345678901"));
        EXPECT_EQ(componente.EnviaLoteExclusao(), estado);
        EXPECT_EQ(relogio.colaboradores.size(), 1);
    }
    relogio.estadoLotes = 0;
    // No new batch is started here: the exclusion queued in the loop's last pass survived its
    // failed send, and this call delivers it.
    EXPECT_EQ(componente.EnviaLoteExclusao(), 0);
    EXPECT_TRUE(relogio.colaboradores.isEmpty());
    // Excluding the collaborator also drops the fingerprints stored under the same number.
    EXPECT_TRUE(relogio.digitais.isEmpty());
}

} // namespace
