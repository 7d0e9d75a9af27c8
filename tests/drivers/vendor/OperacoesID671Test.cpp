/*
 * Drives the OperacoesID671 client against a fake Control iD clock and checks both ends: the
 * Sucesso, Codigo and Mensagem the caller gets, and the endpoint, session, mode and body the clock
 * records. The fixture pairs one fake with one client; a test pins the fake's certificate, logs
 * in, and passes the resulting session to the calls that take it. Refusals made before sending are
 * proved by the fake's request list not growing. Tests without the fixture check the employee JSON
 * by itself, byte by byte.
 */
#include "drivers/vendor/controlid671/OperacoesID671.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Controlid671;

namespace {

class OperacoesID671Test : public testing::Test
{
protected:
    // The silent answers scripted below end when this wait runs out, so the limit has to be in
    // place before the first call.
    void SetUp() override { operacoes.DefineTempo(500); }

    // Logged in with the fake's certificate pinned.
    void entra()
    {
        // The pin goes in before the login: without one, AbreConexao fails with
        // CodigoCertificadoNaoFixado and no session exists.
        operacoes.DefineCertificado(relogio.impressao());
        const TRespostaControlid671 r =
            operacoes.AbreConexao(relogio.endereco(), QStringLiteral("admin"), QStringLiteral("admin"));
        // A fatal assertion returns from this helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    }
    // Needs at least one recorded request, as constLast may not be called on an empty list.
    const RelogioControlidFake::Requisicao& ultima() const { return relogio.requisicoes().constLast(); }

    // Declared before the client, so it is destroyed after it and the clock outlives the object
    // that talks to it.
    RelogioControlidFake relogio;
    OperacoesID671 operacoes;
};

} // namespace

// Two logins on one client. The first has no pin and fails with the clock's fingerprint as its
// message; that message is then pinned and the same login goes through.
TEST_F(OperacoesID671Test, LoginSemPinoDaAImpressaoDoRelogioEComPinoEntra)
{
    const TRespostaControlid671 sem =
        operacoes.AbreConexao(relogio.endereco(), QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_FALSE(sem.Sucesso);
    EXPECT_EQ(sem.Codigo, CodigoCertificadoNaoFixado);
    // The message carries the fingerprint in its readable form, so it is normalised before it is
    // compared with the fake's own form.
    EXPECT_EQ(EnviaPost::NormalizaImpressao(sem.Mensagem), relogio.impressao());
    EXPECT_TRUE(operacoes.Sessao.isEmpty());
    // The refusal comes before any request, so the user name and password have not reached the
    // clock.
    EXPECT_TRUE(relogio.requisicoes().isEmpty());

    // The message goes back unchanged, so DefineCertificado has to accept the readable form that a
    // refused login hands out.
    operacoes.DefineCertificado(sem.Mensagem);
    const TRespostaControlid671 com =
        operacoes.AbreConexao(relogio.endereco(), QStringLiteral("admin"), QStringLiteral("admin"));
    ASSERT_TRUE(com.Sucesso) << com.Mensagem.toStdString();
    EXPECT_EQ(com.Codigo, 0);
    // On success Mensagem is the session id, and it must be one the clock itself issued.
    EXPECT_TRUE(relogio.sessoes.contains(com.Mensagem));
    EXPECT_EQ(operacoes.Sessao, com.Mensagem);
    EXPECT_EQ(operacoes.URLBase, QStringLiteral("https://") + relogio.endereco() + u'/');
    EXPECT_EQ(ultima().endpoint, QStringLiteral("login.fcgi"));
    // Compared as bytes, so the key order and the lack of spaces count too.
    EXPECT_EQ(ultima().corpo, R"({"login":"admin","password":"admin"})");
}

TEST_F(OperacoesID671Test, RelogioComNovoCertificadoRecusadoSemReceberPedido)
{
    // The old fingerprint is read before the clock changes its certificate; read afterwards it
    // would match and the login would pass.
    const QString pino = relogio.impressao();
    relogio.novoCertificado();
    operacoes.DefineCertificado(pino);
    const TRespostaControlid671 r =
        operacoes.AbreConexao(relogio.endereco(), QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.Codigo, CodigoCertificadoDiferente);
    // The message shows the fingerprint the clock has now, not the pinned one, so that the
    // operator can compare it.
    EXPECT_TRUE(r.Mensagem.contains(EnviaPost::ImpressaoLegivel(relogio.impressao())));
    EXPECT_TRUE(relogio.requisicoes().isEmpty());
}

// Scripts one answer per case and checks how each call turns it into a code and a message. The
// login has to work first, because the write and AFD cases send its session.
TEST_F(OperacoesID671Test, RespostasDoRelogioPelaRegraDeCadaChamada)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    using Roteiro = RelogioControlidFake::Roteiro;
    struct Caso
    {
        const char* endpoint;
        Roteiro roteiro;
        std::function<TRespostaControlid671()> chamada;
        int codigo;
        // Left empty for a silent answer, where just the start of the message is fixed.
        QString mensagem;
    };
    // A copy, so the login cases, which fail, cannot change the session that the later cases send.
    const QString sessao = operacoes.Sessao;
    const auto escrita = [this, sessao] { return operacoes.EnviaColaboradores("{}", sessao); };
    const auto login = [this] {
        return operacoes.AbreConexao(relogio.endereco(), QStringLiteral("admin"), QStringLiteral("admin"));
    };
    // The same answer reads differently by call: "nada" gives SaidaInvalida for a write but the
    // invalid answer text for get_about. A JSON error keeps its own code, so status 401 with code
    // 1 gives 1, while plain text with status 500 gives 500. A silent login gives FalhaLogin, and
    // a silent write reports that the clock did not answer.
    const Caso casos[] = {
        {"login.fcgi", {R"({"code":1,"error":""})"}, login, -1, SaidaInvalida},
        {"login.fcgi", {"<html>login</html>"}, login, -1, FalhaLogin},
        {"login.fcgi", {{}, 200, true}, login, -1, FalhaLogin},
        {"add_users.fcgi", {"{ }"}, escrita, -1, SaidaInvalida},
        {"add_users.fcgi",
         {R"({"code":1,"error":"Sessão inválida"})", 401},
         escrita,
         1,
         QStringLiteral("Sessão inválida")},
        {"add_users.fcgi", {"nada"}, escrita, -1, SaidaInvalida},
        {"add_users.fcgi", {{}, 200, true}, escrita, -1, {}},
        {"get_about.fcgi",
         {"nada"},
         [this] { return operacoes.LeInfoREP(); },
         -1,
         QStringLiteral("O relógio enviou uma resposta inválida.")},
        {"get_afd.fcgi",
         {R"({"code":1,"error":"Sessão inválida"})", 401},
         [this, sessao] { return operacoes.RecebeAFD(QStringLiteral("0"), sessao); },
         1,
         QStringLiteral("Sessão inválida")},
        {"get_afd.fcgi",
         {"erro interno", 500},
         [this, sessao] { return operacoes.RecebeAFD(QStringLiteral("0"), sessao); },
         500,
         QStringLiteral("O relógio respondeu com o status HTTP 500.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.endpoint) + " " + c.roteiro.corpo.toStdString());
        // Drops the script of the case before, so that no more than one endpoint is scripted at a
        // time.
        relogio.roteiro.clear();
        relogio.roteiro.insert(QString::fromLatin1(c.endpoint), c.roteiro);
        const TRespostaControlid671 r = c.chamada();
        EXPECT_FALSE(r.Sucesso);
        EXPECT_EQ(r.Codigo, c.codigo);
        // The text after the prefix describes the network error and is not fixed, so it is left
        // out of the comparison.
        if (c.roteiro.silencio && c.mensagem.isEmpty())
            EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("Sem resposta do relógio: ")))
                << r.Mensagem.toStdString();
        else
            EXPECT_EQ(r.Mensagem, c.mensagem);
        // Even the silent cases must have reached the clock; a failure before sending would leave
        // the previous endpoint here.
        EXPECT_EQ(ultima().endpoint, QString::fromLatin1(c.endpoint));
    }
}

// Runs each operation once in the session and compares what the clock received. Row order matters:
// the user is added, updated and then removed, which leaves the clock's list empty at the end.
TEST_F(OperacoesID671Test, CorposEEnderecosComoORelogioRecebe)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    const QString sessao = operacoes.Sessao;
    struct Caso
    {
        std::function<TRespostaControlid671()> chamada;
        const char* endpoint;
        const char* modo;
        QByteArray corpo;
    };
    // The true makes the number go out as cpf instead of pis. The rest lands as rfid 77, bars
    // "B1", code 5 and password "1", and the two empty templates leave no templates key.
    const QByteArray usuario =
        OperacoesID671::MontaColaboradorJSON(true, QStringLiteral("ANA"), 12345678909, 77,
                                             QStringLiteral("B1"), 5, QStringLiteral("1"), false, {}, {});
    // An empty NSR asks for the AFD with "{}", while "0" sends initial_nsr 0 and "000000123" sends
    // 123 as a number without its zeros. The mode is "671" for some endpoints and empty for
    // others, and session_is_valid has no body at all.
    const Caso casos[] = {
        {[&] { return operacoes.RecebeAFD(QString(), sessao); }, "get_afd.fcgi", "671", "{}"},
        {[&] { return operacoes.RecebeAFD(QStringLiteral("0"), sessao); }, "get_afd.fcgi", "671",
         R"({"initial_nsr":0})"},
        {[&] { return operacoes.RecebeAFD(QStringLiteral("000000123"), sessao); }, "get_afd.fcgi", "671",
         R"({"initial_nsr":123})"},
        {[&] { return operacoes.EnviaColaboradores(usuario, sessao); }, "add_users.fcgi", "671",
         R"({"users":[{"admin":false,"bars":"B1","code":5,"name":"ANA","password":"1","cpf":12345678909,"rfid":77}]})"},
        {[&] { return operacoes.AtualizaColaboradores(usuario, sessao); }, "update_users.fcgi", "671",
         R"({"users":[{"admin":false,"bars":"B1","code":5,"name":"ANA","password":"1","cpf":12345678909,"rfid":77}]})"},
        {[&] { return operacoes.ExcluiColaboradores(sessao, 12345678909); }, "remove_users.fcgi", "671",
         R"({"users":[12345678909]})"},
        {[&] { return operacoes.RecebeColaboradores(100); }, "load_users.fcgi", "",
         R"({"limit":100,"offset":100,"templates":true})"},
        {[&] { return operacoes.ContaColaboradores(sessao); }, "count_users.fcgi", "", "{}"},
        {[&] { return operacoes.RecebeEmpregador(); }, "load_company.fcgi", "", "{}"},
        {[&] { return operacoes.EnviaEmpregador(R"({"tipo_doc":1})", sessao); }, "edit_company.fcgi", "671",
         R"({"company":{"tipo_doc":1}})"},
        {[&] { return operacoes.EnviaDataHora(R"({"day":1})", sessao); }, "set_system_date_time.fcgi", "671",
         R"({"day":1})"},
        {[&] { return operacoes.RecebeDataHora(); }, "get_system_date_time.fcgi", "", "{}"},
        {[&] { return operacoes.LeInfoSistema(); }, "get_system_information.fcgi", "", "{}"},
        {[&] { return operacoes.LeInfoREP(); }, "get_about.fcgi", "", "{}"},
        {[&] { return operacoes.VerificaSessao(); }, "session_is_valid.fcgi", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((QByteArray(c.endpoint) + ' ' + c.corpo).constData());
        const TRespostaControlid671 r = c.chamada();
        EXPECT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
        EXPECT_EQ(ultima().endpoint, QString::fromLatin1(c.endpoint));
        // Holds as well for the calls that take no session argument: they send the one kept from
        // the login.
        EXPECT_EQ(ultima().sessao, sessao);
        EXPECT_EQ(ultima().modo, QString::fromLatin1(c.modo));
        EXPECT_EQ(ultima().corpo, c.corpo);
    }
    EXPECT_EQ(relogio.usuarios.size(), 0); // added, then removed
    // For a read, Mensagem is the clock's JSON text itself, which the caller has to parse.
    const QJsonObject sobre = QJsonDocument::fromJson(operacoes.LeInfoREP().Mensagem.toUtf8()).object();
    EXPECT_EQ(sobre.value(QStringLiteral("nSerie")).toString(), relogio.numeroSerie);

    // The clock forgets its sessions while the client still holds the old one.
    relogio.sessoes.clear();
    const TRespostaControlid671 expirada = operacoes.VerificaSessao();
    EXPECT_FALSE(expirada.Sucesso);
    // Code 0 together with Sucesso false: the check ran and the answer was no. Callers must look
    // at Sucesso, since the code alone would read as a success.
    EXPECT_EQ(expirada.Codigo, 0);
    const TRespostaControlid671 invalida = operacoes.RecebeAFD(QString(), sessao);
    EXPECT_EQ(invalida.Codigo, 1);
    EXPECT_EQ(invalida.Mensagem, QStringLiteral("Sessão inválida"));
}

TEST_F(OperacoesID671Test, NsrInicialQueNaoENumeroRecusadoSemPedido)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    // Letters, a minus sign and a space inside are each refused, unlike the empty text and the
    // leading zeros accepted above.
    for (const char* nsr : {"abc", "-1", "1 2"}) {
        const TRespostaControlid671 r = operacoes.RecebeAFD(QString::fromLatin1(nsr), operacoes.Sessao);
        EXPECT_FALSE(r.Sucesso) << nsr;
        EXPECT_EQ(r.Codigo, -1);
    }
    // The one request is the login, so none of the three values was sent.
    EXPECT_EQ(relogio.requisicoes().size(), 1);
}

TEST(MontaColaboradorJSON, ChavesNaOrdemETemplatesPresentes)
{
    const auto monta = [](const QString& nome, const QString& t1, const QString& t2, bool cpf = false) {
        return OperacoesID671::MontaColaboradorJSON(cpf, nome, 12345678901, 0, QString(), 42, QString(), true,
                                                    t1, t2);
    };
    // Stops before the closing brace, so each check below can add its own ending.
    const QByteArray base =
        R"({"admin":true,"bars":"","code":42,"name":"ANA","password":"","pis":12345678901,"rfid":0)";
    EXPECT_EQ(monta(QStringLiteral("ANA"), {}, {}), base + "}");
    // An empty template is left out instead of sent as "", and with both empty the whole key is
    // missing.
    EXPECT_EQ(monta(QStringLiteral("ANA"), {}, QStringLiteral("T2")), base + R"(,"templates":["T2"]})");
    EXPECT_EQ(monta(QStringLiteral("ANA"), QStringLiteral("T1"), {}), base + R"(,"templates":["T1"]})");
    EXPECT_EQ(monta(QStringLiteral("ANA"), QStringLiteral("T1"), QStringLiteral("T2")),
              base + R"(,"templates":["T1","T2"]})");
    EXPECT_TRUE(monta(QStringLiteral("ANA"), {}, {}, true).contains(R"("cpf":12345678901)"));

    // A quote and a backslash in the name have to be escaped. Parsing the result gives the name
    // back, and the count of seven keys shows that nothing in it became a key.
    const QString nome = QStringLiteral(R"(JOÃO "BIG" \ SILVA)");
    const QJsonObject lido = QJsonDocument::fromJson(monta(nome, {}, {})).object();
    EXPECT_EQ(lido.value(QStringLiteral("name")).toString(), nome);
    EXPECT_EQ(lido.size(), 7);
}

TEST_F(OperacoesID671Test, NomeComAspasEBarraChegaAoRelogioComoEra)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    // The name holds text that looks like the end of a string followed by an admin key. Escaped,
    // it stays part of the name, and admin remains the false passed below.
    const QString nome = QStringLiteral(R"(JOÃO "BIG" \ SILVA","admin":true)");
    const QByteArray usuario = OperacoesID671::MontaColaboradorJSON(
        false, nome, 12345678901, 0, QString(), 1, QString(), false, {}, QStringLiteral("TPL"));
    ASSERT_TRUE(operacoes.EnviaColaboradores(usuario, operacoes.Sessao).Sucesso);
    ASSERT_EQ(relogio.usuarios.size(), 1);
    EXPECT_EQ(relogio.usuarios[0].value(QStringLiteral("name")).toString(), nome);
    EXPECT_FALSE(relogio.usuarios[0].value(QStringLiteral("admin")).toBool());
    // With the first template empty, the second becomes the sole element, with no empty entry
    // before it.
    EXPECT_EQ(relogio.usuarios[0].value(QStringLiteral("templates")).toArray(),
              QJsonArray{QStringLiteral("TPL")});
}
