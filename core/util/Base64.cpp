/*
 * Encodes and strictly decodes Base64, and turns bytes of uncertain encoding into text.
 */
#include "core/util/Base64.h"

#include <QStringDecoder>

namespace {

bool ehAlfabeto(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

QByteArray CodificaBase64(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64Encoding);
}

QByteArray DecodificaBase64(const QByteArray& base64)
{
    const qsizetype n = base64.size();
    if (n == 0 || n % 4 != 0)
        return {};
    // Qt's decoder by default skips characters it does not know, so bad input is refused here
    // first. "QQ==" passes; "Q=Q=" fails at its second character.
    for (qsizetype i = 0; i < n; ++i) {
        const char c = base64[i];
        if (ehAlfabeto(c))
            continue;
        // "=" only as the third or fourth character of the last group, and a third "="
        // only when the fourth is one too.
        const bool ultimoGrupo = i >= n - 4;
        const bool posicaoValida = (i == n - 1) || (i == n - 2 && base64[n - 1] == '=');
        if (c != '=' || !ultimoGrupo || !posicaoValida)
            return {};
    }
    return QByteArray::fromBase64(base64, QByteArray::Base64Encoding);
}

QString TextoDeBytes(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error. The single byte E9 is
    // invalid UTF-8 and becomes "é" through Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : texto;
}
