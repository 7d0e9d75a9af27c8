#pragma once

#include <QString>

// Conversions of stored texts into the values of 7X records. A text that is not a whole
// number, or a number outside the field, throws ErroSistema: nothing is cut to fit.
namespace Valores7x {

// A whole decimal number, blanks around it allowed; "'x' is not a valid integer value"
// otherwise.
int Inteiro(const QString& texto);
// A whole number between 0 and `maximo`; `campo` names the field in the refusal.
int NoIntervalo(const QString& texto, int maximo, const QString& campo);
inline quint8 Byte(const QString& texto, const QString& campo)
{
    return static_cast<quint8>(NoIntervalo(texto, 255, campo));
}
// "S" or "N".
inline QString Flag(bool valor)
{
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}
// Refuses (ErroSistema) a text longer than the column of the table holds; columns
// that are not of a character type take any text.
void CabeNaColuna(const QString& tabela, const QString& coluna, const QString& texto);

} // namespace Valores7x
