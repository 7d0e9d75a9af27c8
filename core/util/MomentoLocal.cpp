#include "core/util/MomentoLocal.h"

QDateTime MomentoLocal(const QDate& dia, const QTime& hora)
{
    const QDateTime momento(dia, hora);
    if (momento.isValid() || !dia.isValid() || !hora.isValid())
        return momento;
    // Skips end on a whole minute and last hours, never a day.
    const QTime minuto(hora.hour(), hora.minute());
    for (QTime seguinte = minuto.addSecs(60); seguinte > minuto; seguinte = seguinte.addSecs(60)) {
        const QDateTime depois(dia, seguinte);
        if (depois.isValid())
            return depois;
    }
    return dia.addDays(1).startOfDay();
}
