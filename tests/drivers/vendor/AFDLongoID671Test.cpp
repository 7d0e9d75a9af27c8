/*
 * Checks the time limits for receiving an AFD file from a fake Control iD clock that sends it
 * slowly. A body that keeps arriving may outlast the time of a single request, but a pause in the
 * middle or a longer total limit still ends it. Each test sets the drip, receives the file through
 * the helper that measures the time, and checks the message, since the wording tells which limit
 * was hit.
 */
#include "drivers/vendor/controlid671/OperacoesID671.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

constexpr int TempoPedidoMs = 300;
constexpr int Registros = 60;
const QString SemResposta = QStringLiteral("Sem resposta do relógio: ");

// The AFD answer against the time of one request: a clock whose file takes longer on the
// wire than a request may take.
class AFDLongoID671Test : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each record has 9 + 1 + 36 = 46 characters, so sixty make at least 2760 bytes. At 100
        // bytes per 20 ms only about 1500 would fit in the 300 ms of a request.
        for (int nsr = 1; nsr <= Registros; ++nsr)
            relogio.registros.insert(nsr, QByteArray::number(nsr).rightJustified(9, '0') + '3' +
                                              QByteArray("2024-03-01T08:00:00-0300012345678909"));
        operacoes.DefineTempo(TempoPedidoMs);
        operacoes.DefineCertificado(relogio.impressao());
        const TRespostaControlid671 r =
            operacoes.AbreConexao(relogio.endereco(), QStringLiteral("admin"), QStringLiteral("admin"));
        // A fatal failure in SetUp keeps the test body from running without a session.
        ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    }
    // The body goes in pieces of 100 bytes, 20 ms apart: about 700 ms in all.
    void gotejaAFD(qsizetype paraApos = -1)
    {
        relogio.transmissao.insert(QStringLiteral("get_afd.fcgi"), {20, 100, paraApos});
    }
    TRespostaControlid671 recebeAFD(qint64& duracaoMs)
    {
        QElapsedTimer cronometro;
        cronometro.start();
        const TRespostaControlid671 r = operacoes.RecebeAFD(QStringLiteral("0"), operacoes.Sessao);
        duracaoMs = cronometro.elapsed();
        return r;
    }

    RelogioControlidFake relogio;
    OperacoesID671 operacoes;
};

} // namespace

TEST_F(AFDLongoID671Test, RespostaQueContinuaChegandoPassaDoTempoDeUmPedido)
{
    gotejaAFD();
    qint64 duracao = 0;
    const TRespostaControlid671 r = recebeAFD(duracao);
    ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    // Proves that the transfer really outlasted one request; otherwise the success above would
    // show nothing.
    EXPECT_GT(duracao, TempoPedidoMs);
    EXPECT_TRUE(r.Mensagem.contains(QString::fromLatin1(relogio.registros.last())));
    EXPECT_TRUE(r.Mensagem.endsWith(QStringLiteral("9\r\n")));

    // The requests that follow keep the short time: a silent clock fails within it.
    relogio.roteiro.insert(QStringLiteral("get_system_date_time.fcgi"), {{}, 200, true});
    QElapsedTimer cronometro;
    cronometro.start();
    const TRespostaControlid671 dataHora = operacoes.RecebeDataHora();
    EXPECT_FALSE(dataHora.Sucesso);
    EXPECT_EQ(dataHora.Mensagem,
              SemResposta + QStringLiteral("O relógio não respondeu dentro de 1 segundo(s)."));
    // The message speaks of whole seconds, so 300 ms appears as 1. The wide bound leaves room for
    // a slow machine.
    EXPECT_LT(cronometro.elapsed(), 3000);
}

TEST_F(AFDLongoID671Test, RespostaQueParaNoMeioFalhaNoLimiteDeSilencio)
{
    // Ten pieces arrive in about 200 ms, so the request is well under way when the silence starts.
    gotejaAFD(1000); // then nothing, the connection left open
    qint64 duracao = 0;
    const TRespostaControlid671 r = recebeAFD(duracao);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.Mensagem,
              SemResposta + QStringLiteral("O relógio parou de enviar a resposta por 1 segundo(s)."));
    EXPECT_LT(duracao, 3000);
}

TEST_F(AFDLongoID671Test, RespostaQueContinuaChegandoTerminaNoTempoLongo)
{
    // The drip needs about 700 ms and does not pause for long, so the total limit of 400 ms is the
    // one that ends it.
    operacoes.DefineTempoAFD(400);
    gotejaAFD();
    qint64 duracao = 0;
    const TRespostaControlid671 r = recebeAFD(duracao);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.Mensagem, SemResposta + QStringLiteral("O relógio não respondeu dentro de 1 segundo(s)."));
    EXPECT_LT(duracao, 3000);
}
