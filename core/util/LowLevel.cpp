/*
 * Copies ranges out of byte buffers and writes hex text into them; first and last indexes are both
 * inclusive. HexToStr chains the pieces: it sizes a buffer, fills it with HexToBuf and copies it
 * out with BufToStr.
 */
#include "core/util/LowLevel.h"

#include "core/util/Erros.h"

namespace lowlevel {

QByteArray BuftoChr(const QByteArray& buffer, int primeiro, int ultimo)
{
    const qsizetype ultimoIndice = buffer.size() - 1;
    // An empty buffer has last index -1, so even start 0 is refused and BufToStr throws on it.
    if (primeiro < 0 || ultimoIndice < primeiro || ultimoIndice < ultimo)
        throw ErroSistema(QStringLiteral("Endereços para BuftoChr inválidos"));
    if (ultimo < primeiro)
        return {};
    return buffer.mid(primeiro, ultimo - primeiro + 1);
}

QByteArray BufToStr(const QByteArray& buffer)
{
    return BuftoChr(buffer, 0, static_cast<int>(buffer.size()) - 1);
}

// The side that is padded is also the side that is cut: with aEsquerda, "ABC" becomes "00ABC" at
// size 5 and "BC" at size 2.
QString PadStr(const QString& texto, QChar preenchimento, int tamanho, bool aEsquerda)
{
    if (texto.size() < tamanho) {
        const QString enchimento(tamanho - texto.size(), preenchimento);
        return aEsquerda ? enchimento + texto : texto + enchimento;
    }
    if (texto.size() > tamanho)
        return aEsquerda ? texto.right(tamanho) : texto.left(tamanho);
    return texto;
}

void HexToBuf(const QString& hex, QByteArray& buffer, int ultimo, int primeiro)
{
    // In 64 bits: addresses far apart must not wrap around into a short range.
    const qint64 intervalo = qint64(ultimo) - primeiro + 1;
    if (intervalo <= 0)
        return;
    if (primeiro < 0 || ultimo >= buffer.size())
        throw ErroSistema(QStringLiteral("Endereços para HexToBuf inválidos"));
    const int bytes = static_cast<int>(intervalo);
    const QString texto = PadStr(hex, u'0', 2 * bytes, true);
    for (int i = 0; i < bytes; ++i) {
        bool ok = false;
        const QString par = texto.mid(2 * i, 2);
        const uint valor = par.toUInt(&ok, 16);
        // toUInt accepts a sign or blanks, so a pair such as "+5" must be refused separately.
        // Bytes before a bad pair are already written.
        if (!ok || par.contains(u'+') || par.contains(u'-') || par.contains(u' '))
            throw ErroSistema(QStringLiteral("'$%1' is not a valid integer value").arg(par));
        buffer[primeiro + i] = static_cast<char>(valor);
    }
}

void HexToBuf(const QString& hex, QByteArray& buffer)
{
    HexToBuf(hex, buffer, static_cast<int>(buffer.size()) - 1, 0);
}

QByteArray HexToStr(const QString& hex)
{
    QByteArray buffer(hex.size() / 2, '\0');
    HexToBuf(hex, buffer);
    return BufToStr(buffer);
}

} // namespace lowlevel
