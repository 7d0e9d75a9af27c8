/*
 * Appends made-up punch lines to the record map, numbered on from its highest NSR, with a time one
 * minute later for each NSR.
 */
#include "tests/fakes/hexa/MemoriaHexa.h"

#include <QDateTime>

void MemoriaHexa::adicionaMarcacoes671(int quantidade, const QString& cpf)
{
    const QDateTime base(QDate(2024, 2, 1), QTime(8, 0));
    for (int i = 0; i < quantidade; ++i) {
        const int nsr = registros.isEmpty() ? 1 : registros.lastKey() + 1;
        // NSR 1 is 08:01 on 1 February 2024 and NSR 60 is 09:00.
        const QString quando = base.addSecs(60 * nsr).toString(QStringLiteral("yyyy-MM-ddTHH:mm:00"));
        registros.insert(nsr, (QStringLiteral("%1").arg(nsr, 9, 10, QLatin1Char('0')) + u'3' + quando +
                               QStringLiteral("-0300") + cpf +
                               QStringLiteral("%1").arg(nsr % 65536, 4, 16, QLatin1Char('0')).toUpper())
                                  .toLatin1());
    }
}
