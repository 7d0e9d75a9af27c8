/*
 * Checks CPF, CNPJ and PIS numbers by recomputing their check digits from a weighted sum modulo
 * 11. CPF and CNPJ share digitoVerificador, whose second digit also covers the first; PIS has one
 * digit and its own weights. ValidaPIS puts the configuration switch in front of the PIS rule.
 */
#include "core/util/Validacoes.h"

#include "core/settings/ChavesIni.h"
#include "core/util/Rotinas.h"

namespace {

int digito(QChar c)
{
    return c.unicode() - u'0';
}

// Weights 2, 3, ... up to pesoMaximo from the right, then again from 2.
QChar digitoVerificador(const QString& digitos, int pesoMaximo)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digito(digitos[i]) * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are no digits. CPF base "111444777" sums to
    // 162, remainder 8, digit 3.
    return resto < 2 ? u'0' : QChar(u'0' + (11 - resto));
}

} // namespace

namespace Validacoes {

bool DigitosIguais(const QString& texto)
{
    // Short texts count as equal, which makes the callers refuse them.
    if (texto.size() < 3)
        return true;
    for (const QChar c : texto) {
        if (c != texto[0])
            return false;
    }
    return true;
}

bool ValidaCPF(const QString& texto)
{
    // Repeated digits such as "11111111111" satisfy the check digits, so they are refused apart.
    if (DigitosIguais(texto) || texto.size() < 11)
        return false;
    const QString base = texto.left(9);
    const QChar primeiro = digitoVerificador(base, 11);
    const QChar segundo = digitoVerificador(base + primeiro, 11);
    return texto[9] == primeiro && texto[10] == segundo;
}

bool ValidaCNPJ(const QString& texto)
{
    const QString digitos = Rotinas::ApenasDigitos(texto);
    if (DigitosIguais(digitos) || digitos.size() < 14)
        return false;
    const QString base = digitos.left(12);
    const QChar primeiro = digitoVerificador(base, 9);
    const QChar segundo = digitoVerificador(base + primeiro, 9);
    return digitos[12] == primeiro && digitos[13] == segundo;
}

bool PisValido(const QString& texto)
{
    const QString digitos = Rotinas::ApenasDigitos(texto);
    if (digitos.size() < 11)
        return false;
    static constexpr int pesos[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}; // digits 1 to 10
    int soma = 0;
    for (int i = 0; i < 10; ++i)
        soma += digito(digitos[i]) * pesos[i];
    // "1000000000" sums to 3, so the eleventh digit must be 8.
    const int diferenca = 11 - soma % 11;
    const int esperado = diferenca > 9 ? 0 : diferenca;
    bool ok = false;
    const qint64 numero = digitos.toLongLong(&ok);
    // Eleven zeros would meet the rule; a number too long for 64 bits clears `ok`.
    return ok && numero != 0 && esperado == digito(digitos[10]);
}

} // namespace Validacoes

namespace Rotinas {

bool ValidaPIS(const QString& texto, const IniFile& ini)
{
    return !ler(ini, Chaves::ValidaPis) || Validacoes::PisValido(texto);
}

} // namespace Rotinas
