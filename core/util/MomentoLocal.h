#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// The local moment of a day and a time of day. Where local time skips it (the start of
// daylight saving time: midnight of 4 November 2018 in America/Sao_Paulo), the first
// moment after the skip: the day's start for a skipped midnight, the end of the skipped
// hour for a time within it. An invalid day or time gives an invalid moment.
QDateTime MomentoLocal(const QDate& dia, const QTime& hora);
