#pragma once

#include <QSqlDatabase>
#include <QString>

// The national holidays of a year, added to tbferiados.
namespace GeraFeriados {

// What is wrong with the year the operator typed; empty for a year of 4 digits.
QString ErroAno(const QString& resposta);
// Adds, in the list's order, each holiday of `ano` that tbferiados lacks, one row at
// a time, and returns how many were added. Throws ErroSistema (ErroBanco for a
// statement): the rows added before it stay.
int Gera(const QSqlDatabase& banco, int ano);

} // namespace GeraFeriados
