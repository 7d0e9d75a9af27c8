#pragma once

#include <QSqlDatabase>

// The companies linked to a clock in tbempresarep. Each throws ErroBanco.
namespace VinculoEmpresa {

// Every link of the clock deleted, in the caller's transaction.
void Apaga(const QSqlDatabase& db, int idcoletor);
// The company linked to the clock, in the caller's transaction.
void Vincula(const QSqlDatabase& db, int idcoletor, int idempresa);

// The company becomes the clock's only one, in a transaction of its own: the links stay
// as they were when it fails.
void Substitui(const QSqlDatabase& db, int idcoletor, int idempresa);

} // namespace VinculoEmpresa
