#pragma once

#include <QString>

class IniFile;

// Check digits of the Brazilian CPF, CNPJ and PIS numbers.
namespace Validacoes {

bool DigitosIguais(const QString& texto);
// Only the bare eleven digits can pass; characters after the eleventh are ignored.
bool ValidaCPF(const QString& texto);
// Punctuation is ignored.
bool ValidaCNPJ(const QString& texto);
// The PIS check digit rule, without the [CONFIG] VALIDAPIS switch.
bool PisValido(const QString& texto);

} // namespace Validacoes

namespace Rotinas {

// True without looking at the text when [CONFIG] VALIDAPIS is 0.
bool ValidaPIS(const QString& texto, const IniFile& ini);

} // namespace Rotinas
