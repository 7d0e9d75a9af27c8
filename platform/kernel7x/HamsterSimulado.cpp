/*
 * Converts a template by prefixing the owner taken from the matricula; an empty template or
 * invalid matricula leaves the output untouched.
 */
#include "platform/kernel7x/HamsterSimulado.h"

#include "platform/kernel7x/Digital7x.h"

bool HamsterSimulado::ConverteDigital(const QByteArray& digital, const QString& matricula,
                                      QByteArray& convertida)
{
    quint32 dono = 0;
    if (digital.isEmpty() || !digital7x::Dono(digital7x::Matricula20(matricula), dono))
        return false;
    convertida = digital7x::Monta(dono, digital);
    return true;
}
