/*
 * Turns raw badge-reader data into the text the register works with, as stateless functions that
 * never touch a device.
 */
#include "registers/colaboradores/LeituraCracha.h"

namespace LeituraCracha {

QString TextoRom(const Tmex::Rom& rom)
{
    QString texto;
    for (int i = 7; i >= 0; --i)
        texto += QStringLiteral("%1").arg(rom[i] & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return texto;
}

std::optional<QString> CodigoIbutton(const Tmex::Rom& rom, int inicio, int tamanho)
{
    const QString texto = TextoRom(rom);
    // Element 0 is written last, so the family sits in characters 14-15 and the serial number,
    // elements 6 to 1, in characters 2-13.
    if (texto.mid(14, 2) == QStringLiteral("81"))
        return std::nullopt;
    // `inicio` below 1 counts as 1 and a negative `tamanho` as 0: 3 and 4 give serial digits 3 to
    // 6.
    return texto.mid(2, 12).mid(std::max(inicio, 1) - 1, std::max(tamanho, 0));
}

QString Hexadecimais(const QByteArray& recebido)
{
    QString digitos;
    for (const char c : recebido)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))
            digitos += QLatin1Char(c);
    return digitos;
}

QString CodigoProximidade(const QString& cartao)
{
    return cartao.right(6);
}

} // namespace LeituraCracha
