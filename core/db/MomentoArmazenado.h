#pragma once

#include "core/Globais.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Stored DATETIME values read back. The MySQL driver gives an invalid QDateTime for a
// stored time the computer's local time skips (2018-11-04 00:15 in America/Sao_Paulo,
// stored by a workstation of a zone without daylight saving), so reports, exports and
// grids select the column as text and read it here.

// The select expression of a DATETIME column (or expression) as the text
// "yyyy-mm-dd hh:mm:ss" on the engine; the column itself on an unknown engine.
QString MomentoComoTexto(const QString& coluna, int tipoBanco = Globais::TipoBanco);

// The moment of a stored date and time: the text of MomentoComoTexto, or a date, or a
// date-time the driver gave (a skipped one keeps its fields). Never invalid for a
// stored value: a time the computer's local time skips keeps the date and time as
// written, at the offset from UTC in force before the skip (the zone the value was
// written in did not skip it), so it prints as stored and sorts among its neighbours.
// Invalid only for a null value or one that holds no date.
QDateTime MomentoArmazenado(const QVariant& valor);

// The date and time as written; an invalid day or time gives an invalid moment.
QDateTime MomentoComoGravado(const QDate& dia, const QTime& hora);
