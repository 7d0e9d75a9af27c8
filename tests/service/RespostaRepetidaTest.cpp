#include "tests/service/ConexaoServicoTeste.h"

namespace {

class RespostaRepetidaTest : public ConexaoServicoTeste
{
};

// A clock resending its answer to the count, slowly (well within the bytes it may send a
// minute), once asked it again, and then silent: the copies answer nothing else, so the
// request waiting is given up at the silence deadline as when the clock says nothing. (Each
// copy put the deadline off, and the connection waited for ever.)
TEST_F(RespostaRepetidaTest, CopiasNaoAdiamOSilencio)
{
    tempos.silencioMs = 300;
    relogio.memoria.adicionaMarcacoes(30);
    relogio.respostaRepetida = "RQ";
    relogio.msEntreRepeticoes = 50;
    conecta();
    ASSERT_TRUE(esperaPedidos("RQ", 2));
    relogio.calado = true;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return textoLog().contains(QStringLiteral("Resetando comunicação, pois não obteve resposta"));
        },
        5000))
        << textoLog().right(2000).toStdString();
    EXPECT_TRUE(textoLog().contains(QStringLiteral("COMANDO NÃO PREVISTO")));
    EXPECT_TRUE(relogio.conectado());
}

} // namespace
