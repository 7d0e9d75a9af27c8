#include "tests/service/ConexaoServicoTeste.h"

namespace {

class RespostaRepetidaTest : public ConexaoServicoTeste
{
};

// A clock resending its answer to the first batch of records, slowly (well within the
// bytes it may send a minute), when asked the next batch: the copies are no answer, so
// the request is given up at the silence deadline as when the clock says nothing. (Each
// copy put the deadline off, and the connection waited for ever.)
TEST_F(RespostaRepetidaTest, CopiasNaoAdiamOSilencio)
{
    tempos.silencioMs = 300;
    relogio.memoria.adicionaMarcacoes(30);
    relogio.respostaRepetida = "RR";
    relogio.msEntreRepeticoes = 50;
    conecta();
    ASSERT_TRUE(esperaPedidos("RR", 2));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return textoLog().contains(QStringLiteral("Resetando comunicação, pois não obteve resposta"));
        },
        5000))
        << textoLog().right(2000).toStdString();
    EXPECT_TRUE(
        textoLog().contains(QStringLiteral("RESPOSTA DESCARTADA: não responde ao pedido RR a partir do "
                                           "NSR 11")));
    EXPECT_TRUE(relogio.conectado());
}

} // namespace
