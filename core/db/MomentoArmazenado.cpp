/*
 * Turns stored date-times into QDateTime values that keep the written day and hour, even an hour
 * the local clock skips. MomentoComoTexto asks the engine for the select expression, and
 * MomentoArmazenado reads the result, be it a date-time, a date or text. Its invalid date-times
 * and its parsed text both end in MomentoComoGravado, which tries local time first and a fixed
 * offset second.
 */
#include "core/db/MomentoArmazenado.h"

#include "core/db/MotorBanco.h"
#include "core/util/MomentoLocal.h"

#include <QRegularExpression>

QString MomentoComoTexto(const QString& coluna, int tipoBanco)
{
    const MotorBanco* motor = MotorBanco::para(tipoBanco);
    return motor ? motor->momentoComoTexto(coluna) : coluna;
}

QDateTime MomentoComoGravado(const QDate& dia, const QTime& hora)
{
    if (!dia.isValid() || !hora.isValid())
        return {};
    const QDateTime local(dia, hora);
    if (local.isValid())
        return local;
    // Skipped here: the offset of the moment before the skip ends.
    const int antes = MomentoLocal(dia, hora).addSecs(-1).offsetFromUtc();
    return QDateTime(dia, hora, Qt::OffsetFromUTC, antes);
}

QDateTime MomentoArmazenado(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    switch (valor.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime momento = valor.toDateTime();
        // An invalid QDateTime can still hold its date and time fields, so the value is rebuilt
        // from them.
        return momento.isValid() ? momento : MomentoComoGravado(momento.date(), momento.time());
    }
    case QMetaType::QDate:
        return valor.toDate().startOfDay();
    default:
        break;
    }
    // "yyyy-mm-dd", then "hh:mm" or "hh:mm:ss" (fractions of a second dropped) after a
    // blank or a "T".
    static const QRegularExpression forma(
        QStringLiteral(R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?(?:\.\d*)?)?\s*$)"));
    const QRegularExpressionMatch m = forma.match(valor.toString());
    if (!m.hasMatch())
        return {};
    const auto numero = [&m](int grupo) { return m.captured(grupo).toInt(); };
    const QDate dia(numero(1), numero(2), numero(3));
    // A missing group reads as 0, so "12:30" gives 12:30:00; a text with the day alone gives
    // midnight.
    const QTime hora = m.captured(4).isEmpty() ? QTime(0, 0) : QTime(numero(4), numero(5), numero(6));
    return MomentoComoGravado(dia, hora);
}
