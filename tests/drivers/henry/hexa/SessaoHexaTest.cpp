/*
 * Runs SessaoHexa against a fake clock over a local socket and checks what either side saw. A step
 * is Inicia, which connects and logs in where needed (RA fetches the public key, EA sends the
 * login with a new session key), followed by Envia with the request. The fake records the requests
 * and can be told to fail the nth one, so the tests read the session's result together with the
 * fake's list of commands. Resends, renewals, refused keys, the login's length limit and the
 * secrecy of the log are covered too.
 */
#include "drivers/henry/hexa/SessaoHexa.h"
#include "core/Globais.h"
#include "drivers/henry/hexa/LogHexa.h"
#include "drivers/henry/hexa/RespostaHexa.h"
#include "tests/fakes/PortaSemServidor.h"
#include "tests/fakes/hexa/CriptoFake.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Hexa;
using FalhaHexa = RelogioHexaFake::Falha;

namespace {

// Gives each test its own clock, log and session, with the session pointed at the clock but not
// yet connected.
class SessaoHexaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first two values are the reply time-out in milliseconds and the number of sends: 300
        // ms, 5 sends.
        sessao.tempos() = {300, 5, 2000, 1000, 0};
        sessao.ConfiguraConexao(QStringLiteral("127.0.0.1"), relogio.porta(), QStringLiteral("rep"),
                                QStringLiteral("1234"));
    }

    // Fast time-outs for the tests that expect resends.
    void respostaRapida() { sessao.tempos() = {40, 5, 2000, 300, 0}; }

    std::optional<RespostaHexa> passo(const QByteArray& texto)
    {
        if (!sessao.Inicia())
            return std::nullopt;
        return sessao.Envia(texto);
    }

    // RA and EA travel without an IV and are left out, so the list has one entry per send of an
    // encrypted request.
    QList<QByteArray> ivs() const
    {
        QList<QByteArray> lista;
        for (const auto& r : relogio.requisicoes()) {
            if (!r.iv.isEmpty())
                lista << r.iv;
        }
        return lista;
    }

    // The session is built on log and talks to this clock, so both are declared before it and
    // outlive it.
    RelogioHexaFake relogio;
    LogHexa log;
    SessaoHexa sessao{log};
};

using Comandos = QList<QByteArray>;

} // namespace

TEST_F(SessaoHexaTest, LoginEDepoisRHCifrado)
{
    const std::optional<RespostaHexa> r = passo("01+RH+00");
    ASSERT_TRUE(r) << sessao.TextoRetorno().toStdString();
    EXPECT_EQ(r->comando, "RH");
    EXPECT_EQ(r->codigo, 0);
    EXPECT_EQ(LeListaRetorno(r->dados), (QStringList{"01/02/24 10:20:30", "00/00/00", "00/00/00"}));
    EXPECT_TRUE(sessao.Autenticado());

    EXPECT_EQ(relogio.comandos(), (Comandos{"RA", "EA", "RH"}));
    const auto& pedidos = relogio.requisicoes();
    EXPECT_EQ(pedidos[0].texto, "01+RA+00");
    EXPECT_TRUE(pedidos[0].iv.isEmpty());
    EXPECT_TRUE(pedidos[1].texto.startsWith("01+EA+00+"));
    // 128 bytes make 43 groups of up to three, each 4 characters: 172, after the 9 of "01+EA+00+".
    EXPECT_EQ(pedidos[1].texto.size(), 9 + 172) << "Base64 of a 128-byte RSA ciphertext";
    EXPECT_EQ(pedidos[2].texto, "01+RH+00");
    // The 5 are STX, two length bytes, checksum and ETX; the 32 are a 16-byte IV and the 8-byte
    // request padded with zeros to 16.
    EXPECT_EQ(pedidos[2].pacote.size(), 5 + 32) << "IV and one AES block";
    // Only STX, length, checksum and ETX travel in the clear: the payload is the IV and
    // the request encrypted under the session key, and the same request sent again
    // travels as other bytes.
    ASSERT_EQ(relogio.chavesSessao().size(), 1);
    EXPECT_EQ(CriptoFake::decifra(pedidos[2].pacote.mid(3, 32), relogio.chavesSessao()[0]),
              QByteArray("01+RH+00") + QByteArray(8, '\0'));
    const QByteArray primeiro = pedidos[2].pacote;
    ASSERT_TRUE(sessao.Envia("01+RH+00"));
    ASSERT_EQ(pedidos.size(), 4);
    EXPECT_EQ(pedidos[3].texto, "01+RH+00");
    EXPECT_NE(pedidos[3].pacote, primeiro);
}

TEST_F(SessaoHexaTest, LoginRecusadoTerminaComOCodigoEOProximoPassoRefazOLogin)
{
    relogio.senha = QStringLiteral("outra");
    EXPECT_FALSE(passo("01+RH+00"));
    EXPECT_EQ(sessao.CodigoRetorno(), 4);
    EXPECT_EQ(sessao.TextoRetorno(), QStringLiteral("Não está autorizado para este comando"));
    EXPECT_FALSE(sessao.Autenticado());
    EXPECT_TRUE(sessao.conectada()) << "the connection stays open";

    relogio.senha = QStringLiteral("1234");
    ASSERT_TRUE(passo("01+RH+00")) << sessao.TextoRetorno().toStdString();
    // The second login asks for the key again but reuses the open connection.
    EXPECT_EQ(relogio.comandos(), (Comandos{"RA", "EA", "RA", "EA", "RH"}));
    EXPECT_EQ(relogio.conexoes(), 1);
}

TEST_F(SessaoHexaTest, SegundoPassoUsaOMesmoLogin)
{
    ASSERT_TRUE(passo("01+RH+00"));
    ASSERT_TRUE(passo("01+RE+00")) << sessao.TextoRetorno().toStdString();
    EXPECT_EQ(relogio.comandos(), (Comandos{"RA", "EA", "RH", "RE"}));
    EXPECT_EQ(relogio.conexoes(), 1);
}

TEST_F(SessaoHexaTest, RelogioQueFechaEntrePassosGanhaNovaConexaoENovaChave)
{
    ASSERT_TRUE(passo("01+RH+00"));
    // The session is told nothing; the next Inicia has to find the connection gone and log in from
    // the start.
    relogio.fechaConexoes();
    ASSERT_TRUE(passo("01+RH+00")) << sessao.TextoRetorno().toStdString();
    EXPECT_EQ(relogio.comandos(), (Comandos{"RA", "EA", "RH", "RA", "EA", "RH"}));
    EXPECT_EQ(relogio.conexoes(), 2);
    ASSERT_EQ(relogio.chavesSessao().size(), 2);
    EXPECT_NE(relogio.chavesSessao()[0], relogio.chavesSessao()[1]);
}

TEST_F(SessaoHexaTest, ChecksumErradoEReenviadoComNovoIV)
{
    respostaRapida();
    // Requests are counted from 1 over the fake's life: RA is 1, EA 2 and RH 3.
    relogio.falhaNaRequisicao(3, FalhaHexa::ChecksumErrado);
    const std::optional<RespostaHexa> r = passo("01+RH+00");
    ASSERT_TRUE(r) << sessao.TextoRetorno().toStdString();
    EXPECT_EQ(r->codigo, 0);
    EXPECT_EQ(relogio.comandos(), (Comandos{"RA", "EA", "RH", "RH"}));
    const QList<QByteArray> enviados = ivs();
    ASSERT_EQ(enviados.size(), 2);
    // A resend encrypts the request again; the same packet repeated would carry a used IV, which
    // the fake refuses.
    EXPECT_NE(enviados[0], enviados[1]);
    EXPECT_EQ(relogio.ivsRepetidos(), 0);
}

TEST_F(SessaoHexaTest, CadaEnvioTemSeuIV)
{
    ASSERT_TRUE(sessao.Inicia());
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(sessao.Envia("01+RH+00")) << i;
    const QList<QByteArray> enviados = ivs();
    EXPECT_EQ(enviados.size(), 20);
    EXPECT_EQ(QSet<QByteArray>(enviados.cbegin(), enviados.cend()).size(), 20);
    EXPECT_NE(relogio.requisicoes()[2].pacote, relogio.requisicoes()[3].pacote);
    EXPECT_EQ(relogio.ivsRepetidos(), 0);
}

TEST_F(SessaoHexaTest, RelogioMudoEsgotaOsCincoEnvios)
{
    respostaRapida();
    struct Caso
    {
        const char* nome;
        int primeiroMudo;
        QByteArray comando;
    };
    // Five silences in a row cover the sends of one request: numbers 1 to 5 stop the key request,
    // 3 to 7 stop RH after a good login.
    for (const Caso& caso : {Caso{"key request", 1, "RA"}, Caso{"request", 3, "RH"}}) {
        RelogioHexaFake mudo;
        for (int n = caso.primeiroMudo; n < caso.primeiroMudo + 5; ++n)
            mudo.falhaNaRequisicao(n, FalhaHexa::Silencio);
        SessaoHexa outra(log);
        outra.tempos() = sessao.tempos();
        outra.ConfiguraConexao(QStringLiteral("127.0.0.1"), mudo.porta(), QStringLiteral("rep"),
                               QStringLiteral("1234"));
        EXPECT_FALSE(outra.Inicia() && outra.Envia("01+RH+00")) << caso.nome;
        // Running out of sends ends in code 9 in both cases, even when the login had succeeded.
        EXPECT_EQ(outra.CodigoRetorno(), 9) << caso.nome;
        EXPECT_EQ(outra.TextoRetorno(), QStringLiteral("Não está autenticado")) << caso.nome;
        EXPECT_EQ(mudo.comandos().count(caso.comando), 5) << caso.nome;
        EXPECT_EQ(mudo.ivsRepetidos(), 0) << caso.nome;
    }
}

TEST_F(SessaoHexaTest, RelogioQueGotejaBytesNaoPrendeOPasso)
{
    respostaRapida();
    // Bytes that keep trickling in must not hold the wait open: the step still has to give up on
    // this reply, send RH again and succeed.
    relogio.falhaNaRequisicao(3, FalhaHexa::Gotejamento);
    const std::optional<RespostaHexa> r = passo("01+RH+00");
    ASSERT_TRUE(r) << sessao.TextoRetorno().toStdString();
    // Stray bytes still on their way when the request goes again spoil that reply too.
    EXPECT_GE(relogio.comandos().count("RH"), 2);
    EXPECT_EQ(relogio.ivsRepetidos(), 0);
}

TEST_F(SessaoHexaTest, RespostasQueNaoSePodemLer)
{
    // The code in this text is not a number, so it cannot be split into a reply; the step ends in
    // -1, which is not one of the clock's codes.
    relogio.falhaNaRequisicao(3, FalhaHexa::TextoCru, 0, "01+RH+xx");
    EXPECT_FALSE(passo("01+RH+00"));
    EXPECT_EQ(sessao.CodigoRetorno(), -1);
    EXPECT_EQ(sessao.TextoRetorno(), QStringLiteral("Dados retornados são inválidos!"));

    // The fake has already counted RA, EA and RH, so 4 is the first request of the next step.
    relogio.falhaNaRequisicao(4, FalhaHexa::FechaConexao);
    EXPECT_FALSE(passo("01+RH+00"));
    EXPECT_EQ(sessao.CodigoRetorno(), -1);
    EXPECT_EQ(sessao.TextoRetorno(), QStringLiteral("Ocorreu um erro ao receber dados"));
}

TEST_F(SessaoHexaTest, ConexaoRecusada)
{
    sessao.ConfiguraConexao(QStringLiteral("127.0.0.1"), PortaSemServidor(), QStringLiteral("rep"),
                            QStringLiteral("1234"));
    EXPECT_FALSE(sessao.Inicia());
    EXPECT_EQ(sessao.CodigoRetorno(), -1);
    EXPECT_EQ(sessao.TextoRetorno(), QStringLiteral("Ocorreu um erro ao conectar"));

    sessao.ConfiguraConexao(QString(), 0, QString(), QString());
    EXPECT_FALSE(sessao.Inicia());
    EXPECT_EQ(sessao.TextoRetorno(), QStringLiteral("Não foi possível conectar ao equipamento."));
}

TEST_F(SessaoHexaTest, LoginESenhaCabemEmOitentaENoveCaracteres)
{
    // The limit comes from the RSA block: a 128-byte key with PKCS#1 v1.5 padding takes 128 - 11 =
    // 117 bytes. "1]", two more ] and the 24 Base64 characters of a 16-byte session key use 28 of
    // them, which leaves 89 for login and password, here 40 + 49. The second session tries 40 +
    // 50.
    const QString login(40, u'L');
    relogio.login = login;
    relogio.senha = QString(49, u'S');
    sessao.ConfiguraConexao(QStringLiteral("127.0.0.1"), relogio.porta(), login, relogio.senha);
    ASSERT_TRUE(passo("01+RH+00")) << sessao.TextoRetorno().toStdString();

    RelogioHexaFake outro;
    SessaoHexa longa(log);
    longa.tempos() = sessao.tempos();
    longa.ConfiguraConexao(QStringLiteral("127.0.0.1"), outro.porta(), login, QString(50, u'S'));
    EXPECT_FALSE(longa.Inicia());
    EXPECT_EQ(longa.CodigoRetorno(), 9);
    EXPECT_EQ(outro.comandos(), Comandos{"RA"}) << "no EA request is sent";
}

TEST_F(SessaoHexaTest, ChavesRecusadasNaoRecebemOLogin)
{
    const ChaveRSAFake curta(512);
    const ChaveRSAFake boa(1024);
    struct Caso
    {
        const char* nome;
        QByteArray dadosRA;
        bool recusadaPelaVerificacao;
    };
    // The first three keys are unusable by themselves: too short, an exponent 1 that would leave
    // the login text unencrypted, or no key at all. The last case keeps the fake's own good key
    // and has the check refuse it.
    const Caso casos[] = {
        {"512 bits", curta.modulo().toBase64() + ']' + curta.expoente().toBase64(), false},
        {"exponent 1", boa.modulo().toBase64() + "]AQ==", false},
        {"unreadable", "sem chave", false},
        {"refused by the pin check", {}, true},
    };
    for (const Caso& caso : casos) {
        RelogioHexaFake outro;
        if (!caso.dadosRA.isEmpty())
            outro.publicaChave(caso.dadosRA);
        SessaoHexa s(log);
        s.tempos() = sessao.tempos();
        s.ConfiguraConexao(QStringLiteral("127.0.0.1"), outro.porta(), QStringLiteral("rep"),
                           QStringLiteral("1234"));
        // A text returned by the check refuses the key and becomes the session's TextoRetorno.
        if (caso.recusadaPelaVerificacao)
            s.defineVerificaChave([](const ChavePublica&) { return QStringLiteral("chave trocada"); });
        EXPECT_FALSE(s.Inicia()) << caso.nome;
        EXPECT_EQ(s.CodigoRetorno(), 9) << caso.nome;
        EXPECT_FALSE(s.TextoRetorno().isEmpty()) << caso.nome;
        if (caso.recusadaPelaVerificacao) {
            EXPECT_EQ(s.TextoRetorno(), QStringLiteral("chave trocada"));
        }
        EXPECT_EQ(outro.comandos(), Comandos{"RA"}) << caso.nome;
    }
}

TEST_F(SessaoHexaTest, LogNaoGuardaLoginSenhaChaveNemPis)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString pastaAntes = Globais::PastaSistema;
    Globais::PastaSistema = pasta.path() + u'/';
    Globais::ModoDebug = true;
    Globais::ModoDebugCom = true;
    relogio.login = QStringLiteral("login-secreto");
    relogio.senha = QStringLiteral("senha-secreta");
    relogio.memoria.colaboradores.append(
        {QStringLiteral("012345678901"), QStringLiteral("ANA"), false, QStringLiteral("7"), {}});
    sessao.ConfiguraConexao(QStringLiteral("127.0.0.1"), relogio.porta(), relogio.login, relogio.senha);
    // The PIS goes out in the first request and comes back in the second's reply. The result is
    // kept and asserted after the globals are restored, since a failed ASSERT would leave the test
    // with debug still on.
    const bool ok = passo("01+EU+00+1+I[012345678901[ANA[0[1[7") && sessao.Envia("01+RU+00+30]0");
    Globais::ModoDebug = false;
    Globais::ModoDebugCom = false;
    Globais::PastaSistema = pastaAntes;
    ASSERT_TRUE(ok) << sessao.TextoRetorno().toStdString();

    QFile arquivo(pasta.filePath(QStringLiteral("loghexa.txt")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray conteudo = arquivo.readAll();
    EXPECT_TRUE(conteudo.contains("Autenticado!"));
    EXPECT_TRUE(conteudo.contains("<<< ")) << "bytes are logged with debugcom";
    ASSERT_EQ(relogio.chavesSessao().size(), 1);
    const QByteArray chave = relogio.chavesSessao()[0];
    // The session key is looked for in Base64 and in hexadecimal, plain and spaced, the forms a
    // byte dump could take.
    for (const QByteArray& segredo :
         {QByteArray("login-secreto"), QByteArray("senha-secreta"), QByteArray("012345678901"),
          chave.toBase64(), chave.toHex().toUpper(), chave.toHex(' ').toUpper()})
        EXPECT_FALSE(conteudo.contains(segredo)) << segredo.constData();
    EXPECT_EQ(log.Memo1().size(), conteudo.count('\n'));
}

// A reply taken after the request went again is told as such: another send's reply may
// still come. The time of every later reply doubles (up to the bound), and a renewal logs
// in again on a new connection under a new session key.
TEST_F(SessaoHexaTest, DizSeARespostaVeioDepoisDeUmReenvioDobraOPrazoERenova)
{
    respostaRapida();
    // With 40 ms to start with and a bound of 100, the reply time goes 40, 80 and then 100, where
    // doubling would give 160.
    sessao.tempos().respostaMaximaMs = 100;
    relogio.falhaNaRequisicao(4, FalhaHexa::Silencio); // RA, EA, RH, RE
    ASSERT_TRUE(passo("01+RH+00")) << sessao.TextoRetorno().toStdString();
    EXPECT_FALSE(sessao.reenviado());
    EXPECT_EQ(sessao.tempos().respostaMs, 40);
    ASSERT_TRUE(sessao.Envia("01+RE+00")) << sessao.TextoRetorno().toStdString();
    EXPECT_TRUE(sessao.reenviado());
    EXPECT_EQ(sessao.tempos().respostaMs, 80);
    ASSERT_TRUE(sessao.Renova()) << sessao.TextoRetorno().toStdString();
    ASSERT_TRUE(sessao.Envia("01+RH+00"));
    EXPECT_FALSE(sessao.reenviado());
    EXPECT_EQ(relogio.comandos(), (Comandos{"RA", "EA", "RH", "RE", "RE", "RA", "EA", "RH"}));
    EXPECT_EQ(relogio.conexoes(), 2);
    ASSERT_EQ(relogio.chavesSessao().size(), 2);
    EXPECT_NE(relogio.chavesSessao()[0], relogio.chavesSessao()[1]);

    // The eight requests above span two connections and the count runs on, so 9 is the next one
    // sent.
    relogio.falhaNaRequisicao(9, FalhaHexa::Silencio);
    ASSERT_TRUE(sessao.Envia("01+RE+00"));
    EXPECT_EQ(sessao.tempos().respostaMs, 100) << "doubled up to the bound";
}
