/*
 * Cuts a serial REP's status text by fixed positions, skipping the separators at 1, 19 and 29.
 */
#include "operations/relogios/InfoREP.h"

InfoREP InfoREP::De(const QString& retornoREP)
{
    return {retornoREP.mid(2, 17), retornoREP.mid(20, 9), retornoREP.mid(30, 17)};
}
