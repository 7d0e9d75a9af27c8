/*
 * Exercises the fake clock on its own, without SessaoHexa, since the session tests lean on it. A
 * bare socket client sends frames built by QuadroFake and reads the replies back. The first test
 * walks the login by hand, from public key to session key to encrypted requests; the second
 * follows a held-back reply through its states Retido, Enviado and Descartado.
 */
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "drivers/henry/hexa/CriptoHexa.h"
#include "tests/fakes/hexa/CriptoFake.h"
#include "tests/fakes/prisma/QuadroFake.h"

#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A bare client of the fake clock, which runs in the same thread: frames written and
// read by hand while the event loop runs.
class ClienteCru
{
public:
    explicit ClienteCru(quint16 porta)
    {
        socket_.connectToHost(QStringLiteral("127.0.0.1"), porta);
        EXPECT_TRUE(QTest::qWaitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; }));
    }

    // Reads until a whole frame can be taken from the buffer, as TCP may deliver it in pieces. On
    // a time-out the expectation fails and the result is empty.
    QByteArray troca(const QByteArray& payload)
    {
        socket_.write(QuadroFake::monta(payload));
        QByteArray buffer;
        std::optional<QuadroFake::Quadro> quadro;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            buffer += socket_.readAll();
            quadro = QuadroFake::retira(buffer);
            return quadro.has_value();
        }));
        return quadro ? quadro->payload : QByteArray();
    }

    QTcpSocket& socket() { return socket_; }

private:
    QTcpSocket socket_;
};

} // namespace

TEST(RelogioHexaFake, LoginCifraERecusaIVRepetido)
{
    RelogioHexaFake relogio;
    ClienteCru cliente(relogio.porta());
    EXPECT_EQ(cliente.troca("01+RH+00"), "01+RH+09+") << "nothing before the login";
    const QByteArray ra = cliente.troca("01+RA+00");
    ASSERT_TRUE(ra.startsWith("01+RA+00+"));
    const Hexa::ChavePublica chave = Hexa::LeChavePublica(ra.mid(9));
    const QByteArray sessao = CriptoFake::aleatorio(16);
    // The login text is 1]user]password]session key in Base64, encrypted under the clock's public
    // key and put in Base64 again.
    const auto login = [&](const char* senha) {
        return "01+EA+00+" +
               Hexa::CifraRSA(chave, "1]rep]" + QByteArray(senha) + ']' + sessao.toBase64()).toBase64();
    };
    EXPECT_EQ(cliente.troca(login("errada")), "01+EA+04");
    EXPECT_EQ(cliente.troca(login("1234")), "01+EA+00");
    // One key after two attempts: the refused login leaves none behind.
    ASSERT_EQ(relogio.chavesSessao(), QList<QByteArray>{sessao});

    // Encrypted once and sent twice, so both sends carry the same IV; the refusal with code 3 is
    // itself encrypted under the session key.
    const QByteArray pedido = CriptoFake::cifra("01+RH+00", sessao);
    EXPECT_TRUE(CriptoFake::decifra(cliente.troca(pedido), sessao).startsWith("01+RH+00+01/02/24 10:20:30]"));
    EXPECT_TRUE(CriptoFake::decifra(cliente.troca(pedido), sessao).startsWith("01+RH+03+"))
        << "the same IV twice is refused";
    EXPECT_EQ(relogio.ivsRepetidos(), 1);
    EXPECT_EQ(relogio.textos().last(), "01+RH+00");
}

// The reply held back goes just before the reply to the request its turn names, on the
// same connection, which from then on is one reply behind; a connection closed first never
// gets it.
TEST(RelogioHexaFake, RespostaAdiadaVaiAntesDaDeUmPedidoSeguinte)
{
    using Adiamento = RelogioHexaFake::Adiamento;
    RelogioHexaFake relogio;
    relogio.adiaResposta([](const QByteArray& texto) { return texto == "01+RA+00"; }, 2);
    ClienteCru cliente(relogio.porta());
    QTcpSocket& socket = cliente.socket();
    // Written without troca, which would wait for a reply that is being held.
    socket.write(QuadroFake::monta("01+RA+00"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return relogio.adiamento() == Adiamento::Retido; }));
    EXPECT_EQ(cliente.troca("01+RH+00"), "01+RH+09+") << "the first request after it is answered at once";
    EXPECT_TRUE(cliente.troca("01+RE+00").startsWith("01+RA+00+")) << "the late reply in place of the second's";
    EXPECT_EQ(relogio.adiamento(), Adiamento::Enviado);
    EXPECT_EQ(cliente.troca("01+RC+00+X"), "01+RE+09+") << "one reply behind";
    EXPECT_EQ(cliente.troca("01+RH+00"), "01+RC+09+");

    // Turn 1 would release the reply with the next request, but the connection closes before one
    // is sent.
    relogio.adiaResposta([](const QByteArray& texto) { return texto == "01+RA+00"; }, 1);
    ClienteCru outro(relogio.porta());
    outro.socket().write(QuadroFake::monta("01+RA+00"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return relogio.adiamento() == Adiamento::Retido; }));
    outro.socket().disconnectFromHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return relogio.adiamento() == Adiamento::Descartado; }));
}
