#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QTime>

// The AFD collection schedules of the clocks (tbagendamento). A time is taken to the
// minute. Each call throws ErroBanco when a statement fails.
namespace AgendaColeta {

// Days between two projected rows: "Diária", "Semanal", "Mensal" (30 days, not a
// calendar month).
enum class Frequencia
{
    Diaria = 1,
    Semanal = 7,
    Mensal = 30,
};

// Whether the clock has an open row due at that minute.
bool ExisteAgendamento(QSqlDatabase db, int idColetor, const QDateTime& datahoraexec);

// Adds an open row collecting from `inicio`, due at `datahoraexec`; false, adding
// nothing, when the clock has an open row at that minute.
bool Adiciona(QSqlDatabase db, int idColetor, const QDate& inicio, const QDateTime& datahoraexec);

// Adds a row for each day from `de` while it is not after `ate`, stepping by the
// frequency, due that day at `hora` and collecting from the day one step before; a day
// whose minute is taken is passed over. The rows added.
int Projeta(QSqlDatabase db, int idColetor, Frequencia frequencia, const QDate& de, const QDate& ate,
            const QTime& hora);

// Deletes the row while it is open; false when it is not (the scheduler took it).
bool Remove(QSqlDatabase db, int idAgendamento);

} // namespace AgendaColeta
