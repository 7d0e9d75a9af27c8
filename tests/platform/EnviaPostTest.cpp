/*
 * Checks the HTTPS client that posts to a clock and trusts it by the fingerprint of its
 * certificate. The tests run EnviaPost against a local fake clock that records requests and
 * connections, can change its certificate and can be scripted to answer, stay silent or drip its
 * reply. A pin has to be defined before a request can reach the clock; without a matching one the
 * reply carries the fingerprint seen. Time limits, cancelling and reuse of the connection are
 * checked on the same path.
 */
#include "platform/controlid671/EnviaPost.h"
#include "tests/fakes/PortaSemServidor.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSslConfiguration>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using Estado = RespostaPost::Estado;

class EnviaPostTest : public testing::Test
{
protected:
    // The address comes from the running fake, so no port is fixed in the tests.
    QString url(const QString& endpoint) const
    {
        return QStringLiteral("https://") + relogio.endereco() + u'/' + endpoint;
    }
    RespostaPost login(EnviaPost& post) const
    {
        return post.envia(url(QStringLiteral("login.fcgi")), R"({"login":"admin","password":"admin"})");
    }

    // A new fake for each test, so the counts of requests and connections start from zero.
    RelogioControlidFake relogio;
};

} // namespace

TEST_F(EnviaPostTest, CertificadoSemPinoERecusadoComAImpressaoENadaChegaAoRelogio)
{
    EnviaPost post;
    const RespostaPost resposta = login(post);
    EXPECT_EQ(resposta.estado, Estado::CertificadoNaoFixado);
    // The refusal hands back the fingerprint, which is what the operator needs to see in order to
    // confirm it and have it pinned.
    EXPECT_EQ(resposta.impressao, relogio.impressao());
    EXPECT_EQ(resposta.impressao.size(), 64);
    EXPECT_TRUE(resposta.corpo.isEmpty());
    // The handshake is refused before the body is sent, so the credentials in it never reach a
    // clock that was not confirmed.
    EXPECT_TRUE(relogio.requisicoes().isEmpty());
}

TEST_F(EnviaPostTest, ComOPinoOCorpoChegaComoFoiEnviadoEAConexaoServeAsSeguintes)
{
    EnviaPost post;
    post.definePino(EnviaPost::ImpressaoLegivel(relogio.impressao())); // as the operator saw it
    const RespostaPost resposta = login(post);
    ASSERT_EQ(resposta.estado, Estado::Resposta) << resposta.erro.toStdString();
    EXPECT_EQ(resposta.statusHttp, 200);
    const QString sessao =
        QJsonDocument::fromJson(resposta.corpo).object().value(QStringLiteral("session")).toString();
    EXPECT_FALSE(sessao.isEmpty());
    ASSERT_EQ(relogio.requisicoes().size(), 1);
    // The body must arrive byte for byte, neither reformatted nor encoded again.
    EXPECT_EQ(relogio.requisicoes()[0].corpo, R"({"login":"admin","password":"admin"})");

    const RespostaPost contagem = post.envia(url(QStringLiteral("count_users.fcgi?session=") + sessao), "{}");
    ASSERT_EQ(contagem.estado, Estado::Resposta);
    EXPECT_EQ(contagem.corpo, R"({"count":0})");
    // Two requests on one connection: the second did not repeat the handshake.
    EXPECT_EQ(relogio.conexoes(), 1);

    // Renewed: the next request goes on a new connection, with the same pin.
    post.renova();
    const RespostaPost renovada = post.envia(url(QStringLiteral("count_users.fcgi?session=") + sessao), "{}");
    ASSERT_EQ(renovada.estado, Estado::Resposta) << renovada.erro.toStdString();
    EXPECT_EQ(renovada.corpo, R"({"count":0})");
    EXPECT_EQ(relogio.conexoes(), 2);
}

TEST_F(EnviaPostTest, OutroCertificadoRecusadoAteOPinoMudar)
{
    EnviaPost post;
    post.definePino(relogio.impressao());
    ASSERT_EQ(login(post).estado, Estado::Resposta);
    const QString antiga = relogio.impressao();
    // Same address, new key: from here on the pin taken above no longer fits.
    relogio.novoCertificado();
    ASSERT_NE(relogio.impressao(), antiga);

    EnviaPost outra; // a new session, as a later window opens
    outra.definePino(antiga);
    const RespostaPost recusada = login(outra);
    // A pin that does not match has its own state, apart from having no pin, so the caller can
    // tell a changed clock from a new one.
    EXPECT_EQ(recusada.estado, Estado::CertificadoDiferente);
    EXPECT_EQ(recusada.impressao, relogio.impressao());
    // Still the one request of the first login; the refused one never arrived.
    EXPECT_EQ(relogio.requisicoes().size(), 1);

    // Changing the pin is enough for the same object to go on; the earlier refusal is not
    // remembered.
    outra.definePino(relogio.impressao());
    EXPECT_EQ(login(outra).estado, Estado::Resposta);
    EXPECT_EQ(relogio.requisicoes().size(), 2);
}

TEST_F(EnviaPostTest, ErroHttpEUmaRespostaSilencioERecusaNao)
{
    EnviaPost post;
    post.definePino(relogio.impressao());
    // A short limit in milliseconds, so the silent case below ends quickly.
    post.defineTempo(300);

    // Scripts are keyed by endpoint without the query. An HTTP error with a body still counts as
    // an answer, so the caller gets the status and the clock's own error text.
    relogio.roteiro.insert(QStringLiteral("get_afd.fcgi"), {R"({"code":3,"error":"Sessão inválida"})", 401});
    const RespostaPost erro = post.envia(url(QStringLiteral("get_afd.fcgi?session=x")), "{}");
    ASSERT_EQ(erro.estado, Estado::Resposta);
    EXPECT_EQ(erro.statusHttp, 401);
    EXPECT_EQ(QString::fromUtf8(erro.corpo), QStringLiteral(R"({"code":3,"error":"Sessão inválida"})"));

    // The third value makes the fake take the request and never answer, which must end by the time
    // limit with an error text.
    relogio.roteiro.insert(QStringLiteral("get_afd.fcgi"), {{}, 200, true});
    const RespostaPost silencio = post.envia(url(QStringLiteral("get_afd.fcgi?session=x")), "{}");
    EXPECT_EQ(silencio.estado, Estado::SemResposta);
    EXPECT_FALSE(silencio.erro.isEmpty());

    const RespostaPost recusa =
        post.envia(QStringLiteral("https://127.0.0.1:%1/login.fcgi").arg(PortaSemServidor()), "{}");
    EXPECT_EQ(recusa.estado, Estado::SemResposta);
    EXPECT_FALSE(recusa.erro.isEmpty());

    // Plain http, an address without a host and text that is no address all end as SemResposta, so
    // the caller needs no separate handling for them.
    for (const char* invalido : {"http://127.0.0.1/login.fcgi", "https:///x", "nada"})
        EXPECT_EQ(post.envia(QString::fromLatin1(invalido), "{}").estado, Estado::SemResposta) << invalido;
}

TEST(EnviaPostImpressao, FormasLegivelENormalizada)
{
    // 4 plus 60 characters make the 64 of a fingerprint.
    const QString hexa = QStringLiteral("00ab") + QString(60, u'f');
    EXPECT_EQ(EnviaPost::ImpressaoLegivel(hexa).left(11), QStringLiteral("00:AB:FF:FF"));
    // 32 pairs and the 31 colons between them: 64 + 31 = 95.
    EXPECT_EQ(EnviaPost::ImpressaoLegivel(hexa).size(), 95);
    // Normalising removes the colons and returns to lower case, so a pin copied from the screen
    // compares equal to the raw one.
    EXPECT_EQ(EnviaPost::NormalizaImpressao(EnviaPost::ImpressaoLegivel(hexa)), hexa);
}

TEST_F(EnviaPostTest, RespostaGotejadaTerminaNoPrazoTotal)
{
    EnviaPost post;
    post.definePino(relogio.impressao());
    post.defineTempo(600);
    // Each byte well inside any idle time-out; the whole answer far past the deadline.
    relogio.roteiro.insert(QStringLiteral("login.fcgi"), {R"({"session":"abc"})", 200, false, 40});
    QElapsedTimer relogioDoTeste;
    relogioDoTeste.start();
    const RespostaPost resposta = login(post);
    EXPECT_EQ(resposta.estado, Estado::SemResposta);
    // The text rounds the limit up to whole seconds: 600 ms reads as 1, not 0.
    EXPECT_EQ(resposta.erro, QStringLiteral("O relógio não respondeu dentro de 1 segundo(s)."));
    EXPECT_LT(relogioDoTeste.elapsed(), 3000);
}

TEST_F(EnviaPostTest, CadeiaConfiavelParaOSistemaSemOPinoERecusada)
{
    // The default TLS configuration belongs to the whole process. Restaura puts it back in its
    // destructor, so later tests are not affected even if an assertion ends this one early.
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration confiando = original;
    confiando.addCaCertificate(relogio.certificado());
    QSslConfiguration::setDefaultConfiguration(confiando);
    struct Restaura
    {
        QSslConfiguration configuracao;
        ~Restaura() { QSslConfiguration::setDefaultConfiguration(configuracao); }
    } restaura{original};

    EnviaPost semPino;
    const RespostaPost naoFixado = login(semPino);
    EXPECT_EQ(naoFixado.estado, Estado::CertificadoNaoFixado);
    EXPECT_EQ(naoFixado.impressao, relogio.impressao());
    // Refused after a handshake the system's authorities accepted, not for an error of it.
    EXPECT_EQ(naoFixado.erro, QStringLiteral("O certificado do relógio não é o confirmado para ele."));

    EnviaPost outroPino;
    // Well formed at 64 characters but of another certificate, so the outcome is a different
    // certificate and not a missing pin.
    outroPino.definePino(QString(64, u'a'));
    const RespostaPost diferente = login(outroPino);
    EXPECT_EQ(diferente.estado, Estado::CertificadoDiferente);
    EXPECT_TRUE(relogio.requisicoes().isEmpty()); // nothing went to the clock

    EnviaPost comPino;
    comPino.definePino(relogio.impressao());
    EXPECT_EQ(login(comPino).estado, Estado::Resposta);
    EXPECT_EQ(relogio.requisicoes().size(), 1);
}

TEST_F(EnviaPostTest, CancelarTerminaAEsperaEAsSeguintesEOutroControleNaoRecebeEntrada)
{
    QWidget janela;
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), &janela);
    auto* outro = new QPushButton(QStringLiteral("Outro"), &janela);
    // Moved down so that the two buttons do not overlap and each click reaches its own target.
    outro->move(0, 40);
    janela.resize(200, 100);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    int cliquesNoOutro = 0;
    QObject::connect(outro, &QPushButton::clicked, [&] { ++cliquesNoOutro; });

    EnviaPost post;
    post.definePino(relogio.impressao());
    // Far longer than the 5000 ms allowed below, so only the cancel can explain an early end.
    post.defineTempo(20000);
    // While a request waits, events still run, but mouse input is let through to this control
    // alone. Without that the operator could start something else in the middle of a request.
    post.defineControleCancelamento(cancelar);
    QObject::connect(cancelar, &QPushButton::clicked, [&] { post.cancela(); });
    relogio.roteiro.insert(QStringLiteral("login.fcgi"), {{}, 200, true});
    QTimer clique; // once the clock holds the request: first the other button, then "Cancelar"
    // Runs inside the wait of login(), every 10 ms, and does nothing until the request has
    // arrived, so the cancel hits a request in progress and not one still to be sent.
    QObject::connect(&clique, &QTimer::timeout, [&] {
        if (relogio.requisicoes().isEmpty())
            return;
        QTest::mouseClick(outro, Qt::LeftButton);
        QTest::mouseClick(cancelar, Qt::LeftButton);
        clique.stop();
    });
    clique.start(10);
    QElapsedTimer relogioDoTeste;
    relogioDoTeste.start();
    const RespostaPost resposta = login(post);
    EXPECT_LT(relogioDoTeste.elapsed(), 5000);
    EXPECT_EQ(resposta.estado, Estado::SemResposta);
    EXPECT_EQ(resposta.erro, EnviaPost::CanceladaPeloOperador());
    // The click on the other button was dropped, not queued: it has not been delivered after the
    // wait either.
    EXPECT_EQ(cliquesNoOutro, 0);
    EXPECT_TRUE(post.cancelada());

    relogio.roteiro.clear();
    // The script is gone and the clock would answer now, but the cancel holds for the object: the
    // next request fails at once and the clock's count stays at 1.
    EXPECT_EQ(login(post).erro, EnviaPost::CanceladaPeloOperador());
    EXPECT_EQ(relogio.requisicoes().size(), 1);
    QTest::mouseClick(outro, Qt::LeftButton); // input flows again once the wait is over
    EXPECT_EQ(cliquesNoOutro, 1);
}
