/*
 * Checks the four rules that turn a raw clock answer into success, code and message: login, read,
 * write and AFD. No network is involved: each case builds a RespostaPost by hand and passes it
 * straight to the rule. A table covers answers and missing answers, and a second test covers
 * refused certificates, which must come out the same from all four rules.
 */
#include "drivers/vendor/controlid671/RespostaControlid671.h"

#include <gtest/gtest.h>

using namespace Controlid671;

namespace {

// An HTTP error is still an answer: the state stays Resposta whatever the status, and the rules
// have to look at the status and the body.
RespostaPost Resposta(const QByteArray& corpo, int status = 200)
{
    return {RespostaPost::Estado::Resposta, status, corpo, {}, {}};
}

const RespostaPost Nenhuma{
    RespostaPost::Estado::SemResposta, 0, {}, QStringLiteral("Connection refused"), {}};
// Same state as a failed connection; the error text alone tells the rules that the operator
// cancelled, and then the message has no "Sem resposta" prefix.
const RespostaPost Cancelada{
    RespostaPost::Estado::SemResposta, 0, {}, EnviaPost::CanceladaPeloOperador(), {}};
// Two letters and 62 zeros make 64 hexadecimal digits, that is 32 bytes, in lower case and without
// separators.
const RespostaPost NaoFixado{
    RespostaPost::Estado::CertificadoNaoFixado, 0, {}, {}, QStringLiteral("ab") + QString(62, u'0')};
const RespostaPost Diferente{
    RespostaPost::Estado::CertificadoDiferente, 0, {}, {}, QStringLiteral("cd") + QString(62, u'0')};

struct Caso
{
    const char* nome;
    // The four rules share this signature, so one loop can run them all.
    TRespostaControlid671 (*regra)(const RespostaPost&);
    RespostaPost resposta;
    bool sucesso;
    int codigo;
    QString mensagem;
};

} // namespace

// Each row names a rule, an answer and the exact result. The name goes into the trace, so a
// failure shows its row.
TEST(RespostaControlid671, RegrasDeResposta)
{
    const QString erroSessao = QStringLiteral("Sessão inválida");
    // A write succeeds with exactly "{}" and status 200: "{ }", another object, or "{}" with
    // status 500 all give SaidaInvalida. A login needs a JSON object with a session that is not
    // empty; text or an array gives FalhaLogin. The AFD is plain text, so an empty body is a
    // valid, empty file, and bytes that are not UTF-8 are read as ISO-8859-1.
    const Caso casos[] = {
        {"login ok", RegraLogin, Resposta(R"({"session":"abc"})"), true, 0, QStringLiteral("abc")},
        {"login code 1 sem erro e sem session", RegraLogin, Resposta(R"({"code":1,"error":""})"), false, -1,
         SaidaInvalida},
        {"login erro", RegraLogin, Resposta(R"({"code":4,"error":"Usuário inválido"})"), false, 4,
         QStringLiteral("Usuário inválido")},
        {"login session vazia", RegraLogin, Resposta(R"({"session":""})"), false, -1, SaidaInvalida},
        {"login não JSON", RegraLogin, Resposta("<html>"), false, -1, FalhaLogin},
        {"login vetor", RegraLogin, Resposta("[1]"), false, -1, FalhaLogin},
        {"login sem resposta", RegraLogin, Nenhuma, false, -1,
         QStringLiteral("Sem resposta do relógio: Connection refused")},
        {"login cancelado", RegraLogin, Cancelada, false, -1,
         QStringLiteral("Operação cancelada pelo operador.")},
        {"leitura cancelada", RegraLeitura, Cancelada, false, -1,
         QStringLiteral("Operação cancelada pelo operador.")},
        {"escrita ok", RegraEscrita, Resposta("{}"), true, 0, QString()},
        {"escrita { }", RegraEscrita, Resposta("{ }"), false, -1, SaidaInvalida},
        {"escrita outro objeto", RegraEscrita, Resposta(R"({"ok":true})"), false, -1, SaidaInvalida},
        {"escrita erro acentuado", RegraEscrita, Resposta(R"({"code":1,"error":"Sessão inválida"})", 401),
         false, 1, erroSessao},
        {"escrita não JSON", RegraEscrita, Resposta("xyz"), false, -1, SaidaInvalida},
        {"escrita {} com HTTP 500", RegraEscrita, Resposta("{}", 500), false, -1, SaidaInvalida},
        {"escrita sem resposta", RegraEscrita, Nenhuma, false, -1,
         QStringLiteral("Sem resposta do relógio: Connection refused")},
        {"leitura ok", RegraLeitura, Resposta(R"({"count":3})"), true, 0, QStringLiteral(R"({"count":3})")},
        {"leitura erro", RegraLeitura, Resposta(R"({"code":2,"error":"Falha na leitura"})"), false, 2,
         QStringLiteral("Falha na leitura")},
        {"leitura não JSON", RegraLeitura, Resposta("xyz"), false, -1,
         QStringLiteral("O relógio enviou uma resposta inválida.")},
        {"leitura HTTP 500", RegraLeitura, Resposta("oops", 500), false, -1,
         QStringLiteral("O relógio respondeu com o status HTTP 500.")},
        {"afd ok", RegraAFD, Resposta("000000002 linha\r\n"), true, 0, QStringLiteral("000000002 linha\r\n")},
        {"afd texto UTF-8", RegraAFD, Resposta("JOS\xc3\x89"), true, 0, QStringLiteral("JOSÉ")},
        // Not UTF-8: each byte is the character of ISO-8859-1 (it was "JOS?").
        {"afd texto ISO-8859-1", RegraAFD, Resposta("JOS\xc9 \xc7\xc3O"), true, 0, QStringLiteral("JOSÉ ÇÃO")},
        {"afd vazio", RegraAFD, Resposta(""), true, 0, QString()},
        {"afd objeto de erro", RegraAFD, Resposta(R"({"code":1,"error":"Sessão inválida"})", 401), false, 1,
         erroSessao},
        {"afd erro sem código", RegraAFD, Resposta(R"({"error":"Parâmetro inválido"})", 400), false, 400,
         QStringLiteral("Parâmetro inválido")},
        {"afd HTTP 500", RegraAFD, Resposta("Internal error", 500), false, 500,
         QStringLiteral("O relógio respondeu com o status HTTP 500.")},
        {"afd sem resposta", RegraAFD, Nenhuma, false, -1,
         QStringLiteral("Sem resposta do relógio: Connection refused")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TRespostaControlid671 r = c.regra(c.resposta);
        EXPECT_EQ(r.Sucesso, c.sucesso);
        // For the AFD the code comes from the error object when it has one, so code 1 wins over
        // status 401. Without one the HTTP status is used, as in the row that expects 400.
        EXPECT_EQ(r.Codigo, c.codigo);
        // On success this is the payload: the session for a login, the whole body for a read or an
        // AFD, and nothing for a write.
        EXPECT_EQ(r.Mensagem, c.mensagem);
    }
}

// A caller can tell a certificate problem from any other failure by the code alone, whichever
// operation met it.
TEST(RespostaControlid671, CertificadoRecusadoTemCodigoProprioEmTodasAsRegras)
{
    for (const auto regra : {RegraLogin, RegraLeitura, RegraEscrita, RegraAFD}) {
        const TRespostaControlid671 novo = regra(NaoFixado);
        EXPECT_FALSE(novo.Sucesso);
        EXPECT_EQ(novo.Codigo, CodigoCertificadoNaoFixado);
        // The readable form is upper case in pairs: "AB:", thirty times "00:" and a last "00" make
        // the 32 bytes.
        EXPECT_EQ(novo.Mensagem,
                  QStringLiteral("AB:") + QStringLiteral("00:").repeated(30) + QStringLiteral("00"));
        const TRespostaControlid671 outro = regra(Diferente);
        EXPECT_EQ(outro.Codigo, CodigoCertificadoDiferente);
        // Here the fingerprint stands inside a sentence, so it cannot be pinned as it comes,
        // unlike the message of the case before.
        EXPECT_TRUE(outro.Mensagem.contains(QStringLiteral("CD:00:00"))) << outro.Mensagem.toStdString();
        EXPECT_TRUE(outro.Mensagem.contains(QStringLiteral("diferente do confirmado")));
    }
}
