/*
 * Keeps the fixed-date holidays in one table, in calendar order and without a year.
 */
#include "core/util/FeriadosNacionais.h"

const QList<FeriadoNacional>& FeriadosNacionais()
{
    // Built on the first call and shared by all callers, who get a reference to the same list and
    // no copy.
    static const QList<FeriadoNacional> feriados = {
        {QStringLiteral("01/01"), QStringLiteral("Dia Mundial da Paz")},
        {QStringLiteral("21/04"), QStringLiteral("Tiradentes")},
        {QStringLiteral("01/05"), QStringLiteral("Dia do Trabalho")},
        {QStringLiteral("07/09"), QStringLiteral("Independência")},
        {QStringLiteral("12/10"), QStringLiteral("C. N. S. Aparecida")},
        {QStringLiteral("02/11"), QStringLiteral("Finados")},
        {QStringLiteral("15/11"), QStringLiteral("Proc. República")},
        {QStringLiteral("25/12"), QStringLiteral("Natal")},
    };
    return feriados;
}
