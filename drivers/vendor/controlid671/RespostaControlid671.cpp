/*
 * Turns the raw outcome of a post into a success or a failure with code and text, one rule for
 * each kind of call. Each rule checks in the same order: first whether there was an answer at all,
 * then the error object of the clock, then the HTTP status. That order lets the clock's own
 * message win over the general HTTP text. The rules keep no state and differ in what they accept
 * as success and in the code they give an HTTP error.
 */
#include "drivers/vendor/controlid671/RespostaControlid671.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringDecoder>

#include <optional>

namespace Controlid671 {

namespace {

TRespostaControlid671 Falha(int codigo, const QString& texto)
{
    return {false, texto, codigo};
}

// The failure of a request that got no answer; none when there is one.
std::optional<TRespostaControlid671> SemResposta(const RespostaPost& resposta)
{
    switch (resposta.estado) {
    case RespostaPost::Estado::Resposta:
        return std::nullopt;
    // Mensagem holds the fingerprint alone, with no sentence around it, so the caller can present
    // it for confirmation.
    case RespostaPost::Estado::CertificadoNaoFixado:
        return Falha(CodigoCertificadoNaoFixado, EnviaPost::ImpressaoLegivel(resposta.impressao));
    case RespostaPost::Estado::CertificadoDiferente:
        return Falha(CodigoCertificadoDiferente,
                     QStringLiteral("O relógio apresentou um certificado diferente do confirmado para ele "
                                    "(SHA-256 %1). A conexão foi recusada; para aceitar outro certificado, o "
                                    "confirmado deve ser removido do cadastro do relógio.")
                         .arg(EnviaPost::ImpressaoLegivel(resposta.impressao)));
    case RespostaPost::Estado::SemResposta:
        break;
    }
    // A cancel is recognised by its text, so erro must equal CanceladaPeloOperador() exactly; it
    // then goes out without the "Sem resposta" prefix.
    if (resposta.erro == EnviaPost::CanceladaPeloOperador())
        return Falha(CodigoFalha, resposta.erro);
    return Falha(CodigoFalha, QStringLiteral("Sem resposta do relógio: ") + resposta.erro);
}

// An empty body, malformed JSON and a JSON array all give none; "{}" gives an empty object, which
// is not the same as none.
std::optional<QJsonObject> Objeto(const QByteArray& corpo)
{
    QJsonParseError erro{};
    const QJsonDocument documento = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        return std::nullopt;
    return documento.object();
}

// The clock's error in an answer object: "code" above 0 and a non-empty "error".
std::optional<TRespostaControlid671> ErroDoRelogio(const QJsonObject& objeto)
{
    // toInt gives 0 for a missing or non-numeric "code", so {"code":"5","error":"x"} is not taken
    // as the clock's error here.
    const int codigo = objeto.value(QStringLiteral("code")).toInt();
    const QString texto = objeto.value(QStringLiteral("error")).toString();
    if (codigo > 0 && !texto.isEmpty())
        return Falha(codigo, texto);
    return std::nullopt;
}

bool ErroHttp(const RespostaPost& resposta)
{
    return resposta.statusHttp < 200 || resposta.statusHttp > 299;
}

QString TextoHttp(const RespostaPost& resposta)
{
    return QStringLiteral("O relógio respondeu com o status HTTP %1.").arg(resposta.statusHttp);
}

} // namespace

TRespostaControlid671 RegraLogin(const RespostaPost& resposta)
{
    if (const auto falha = SemResposta(resposta))
        return *falha;
    const std::optional<QJsonObject> objeto = Objeto(resposta.corpo);
    // This comes before the HTTP check, so an error page that is not JSON gives FalhaLogin
    // whatever its status.
    if (!objeto)
        return Falha(CodigoFalha, FalhaLogin);
    if (const auto erro = ErroDoRelogio(*objeto))
        return *erro;
    const QString sessao = objeto->value(QStringLiteral("session")).toString();
    // Both conditions are needed: a session that arrives with status 500 is refused too.
    if (sessao.isEmpty() || ErroHttp(resposta))
        return Falha(CodigoFalha, SaidaInvalida);
    return {true, sessao, 0};
}

TRespostaControlid671 RegraLeitura(const RespostaPost& resposta)
{
    if (const auto falha = SemResposta(resposta))
        return *falha;
    const std::optional<QJsonObject> objeto = Objeto(resposta.corpo);
    // Without an object there is no text from the clock, so the HTTP status is reported when it is
    // an error, and the invalid format only when the status is 2xx.
    if (!objeto)
        return Falha(CodigoFalha, ErroHttp(resposta)
                                      ? TextoHttp(resposta)
                                      : QStringLiteral("O relógio enviou uma resposta inválida."));
    if (const auto erro = ErroDoRelogio(*objeto))
        return *erro;
    if (ErroHttp(resposta))
        return Falha(CodigoFalha, TextoHttp(resposta));
    return {true, QString::fromUtf8(resposta.corpo), 0};
}

TRespostaControlid671 RegraEscrita(const RespostaPost& resposta)
{
    if (const auto falha = SemResposta(resposta))
        return *falha;
    // A body that is no object is not refused yet; it falls to the exact comparison below.
    if (const std::optional<QJsonObject> objeto = Objeto(resposta.corpo)) {
        if (const auto erro = ErroDoRelogio(*objeto))
            return *erro;
    }
    // The comparison is byte by byte: "{ }", or "{}" followed by a line break, does not count as
    // success.
    if (resposta.corpo != "{}" || ErroHttp(resposta))
        return Falha(CodigoFalha, SaidaInvalida);
    return {true, QString(), 0};
}

TRespostaControlid671 RegraAFD(const RespostaPost& resposta)
{
    if (const auto falha = SemResposta(resposta))
        return *falha;
    // An AFD is plain text and not a JSON object, so a normal file skips this block.
    if (const std::optional<QJsonObject> objeto = Objeto(resposta.corpo)) {
        if (const auto erro = ErroDoRelogio(*objeto))
            return *erro;
        // This test is wider than ErroDoRelogio: an "error" text without a positive code, or a
        // "code" without a text, fails as well. {"error":"x"} gives Codigo 401 with HTTP status
        // 401, and -1 with status 200.
        const QString texto = objeto->value(QStringLiteral("error")).toString();
        if (!texto.isEmpty() || objeto->contains(QStringLiteral("code")))
            return Falha(ErroHttp(resposta) ? resposta.statusHttp : CodigoFalha,
                         texto.isEmpty() ? QStringLiteral("O relógio recusou o pedido do AFD.") : texto);
    }
    // Here the HTTP status becomes Codigo, where the other rules return -1.
    if (ErroHttp(resposta))
        return Falha(resposta.statusHttp, TextoHttp(resposta));
    // Stateless makes a character cut off at the end of the data an error, instead of something
    // kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError can be asked only after it.
    const QString texto = utf8(resposta.corpo);
    // One invalid sequence makes the whole answer be read again as ISO-8859-1, never a mix of
    // both: a lone byte E7 becomes "ç".
    return {true, utf8.hasError() ? QString::fromLatin1(resposta.corpo) : texto, 0};
}

} // namespace Controlid671
