/*
 * Turns text into hexadecimal digits and back by spreading the bits of each character over sixteen
 * symbols. Both directions share the table Ordem and the same packing, so a change to either one
 * makes existing files unreadable.
 */
#include "drivers/henry/superfacil/EmbaralhaTexto.h"

#include <QList>
#include <QRandomGenerator>

namespace {

// The bit of the character each data symbol carries, in the order they are written.
constexpr int Ordem[8] = {5, 2, 7, 0, 3, 6, 1, 4};

int digito(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    // Marks a character that is no hexadecimal digit; DesembaralhaTexto then gives up the whole
    // text.
    return -1;
}

} // namespace

QString EmbaralhaTexto(const QString& texto)
{
    QList<bool> simbolos;
    simbolos.reserve(texto.size() * 16);
    QRandomGenerator* acaso = QRandomGenerator::global();
    for (const QChar c : texto) {
        const int codigo = c.unicode() & 0xFF;
        // With fillers of 0, "A" (0x41, bits 0 and 6) sets data symbols 3 and 5, which gives
        // "4004"; with fillers of 1 it gives "EAAE". Both decode to "A".
        for (const int bit : Ordem) {
            simbolos.append((codigo >> bit) & 1);
            simbolos.append(acaso->bounded(2) == 1);
        }
    }
    QString resultado;
    for (qsizetype i = 0; i < simbolos.size(); i += 8) {
        int byte = 0;
        // Reading i + j stays in range because each character adds exactly 16 symbols.
        for (int j = 0; j < 8; ++j)
            byte |= (simbolos[i + j] ? 1 : 0) << j;
        resultado += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return resultado;
}

QString DesembaralhaTexto(const QString& texto)
{
    QList<bool> simbolos;
    for (qsizetype i = 0; i < texto.size() && texto[i] != u'\r'; i += 2) {
        const int alto = digito(texto[i]);
        // An odd number of digits leaves the last pair incomplete, and the result is empty as for
        // a wrong digit.
        const int baixo = i + 1 < texto.size() ? digito(texto[i + 1]) : -1;
        if (alto < 0 || baixo < 0)
            return {};
        const int byte = alto * 16 + baixo;
        for (int j = 0; j < 8; ++j)
            simbolos.append((byte >> j) & 1);
    }
    QString resultado;
    for (qsizetype inicio = 0; inicio < simbolos.size(); inicio += 16) {
        int codigo = 0;
        // Steps over the filler at each odd position. A last group of two digits has only four
        // data symbols, so only bits 5, 2, 7 and 0 can be set.
        for (int k = 0; k < 8 && inicio + 2 * k < simbolos.size(); ++k) {
            if (simbolos[inicio + 2 * k])
                codigo |= 1 << Ordem[k];
        }
        resultado += QChar(codigo);
    }
    return resultado;
}
