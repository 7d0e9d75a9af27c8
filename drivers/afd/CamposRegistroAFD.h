#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The fields of the AFD record types 2 to 7 in the layouts of Portaria 1510 and 671.
namespace CamposRegistroAFD {

// A type's record length in each layout; 0 where the layout has no such record.
struct Tamanhos
{
    qsizetype portaria1510;
    qsizetype portaria671;
};

// None for a character that is no record type.
std::optional<Tamanhos> TamanhosDoTipo(char tipo);
// "299 (Portaria 1510) ou 331 (Portaria 671)", as messages name them.
QString TextoTamanhos(const Tamanhos& tamanhos);

// Why `linha` is not a whole record (empty when it is one): characters 1-9 an NSR from
// 1 to 999999998, character 10 a type, the length of that type in one of the layouts,
// and every field of that layout in its form: digits where digits go, dates and times
// that exist, the operation letter, check digits (the 671 CRC-16, the type-7 hash) that
// are hexadecimal, whatever their value, and text without control characters. The text
// names the field, never its value.
QString Defeito(const QByteArray& linha);

// The name of the first date or time field of the record `linha` that does not exist
// ("data", "hora", "data e hora", ...); empty when each does, or when the line is no
// record of a type with the length of one of its layouts. The other fields, which
// clocks fill in their own ways (CRC-16 variants, PIS or CPF forms), are not read.
QString DataHoraInvalida(const QByteArray& linha);

// Whether two lines are the same record: the same type, date, time (to the minute) and,
// when both are in one layout, PIS or CPF; a line of the other layout (1510 or 671) of the
// same record matches. Lines that are no record of a known length match only byte for byte.
bool MesmoRegistro(const QByteArray& a, const QByteArray& b);

} // namespace CamposRegistroAFD
