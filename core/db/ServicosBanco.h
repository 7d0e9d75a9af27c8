#pragma once

#include "core/Globais.h"

#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

// Services of the data module that run SQL. The search-and-replace routine they use
// is Rotinas::SubstituiTexto.

// The SQL text without the SQL Server lock hint "with (nolock)" (any letter case,
// one blank before the parenthesis; the blanks around it stay), unless the engine is
// SQL Server.
QString RemoveNoLock(const QString& sql, int tipoBanco = Globais::TipoBanco);

// Highest value of `coluna` in `tabela` (fixed names, never outside input), 0 for
// an empty table. Throws ErroBanco.
int MaiorCodigo(const QSqlDatabase& db, const QString& coluna, const QString& tabela);

// Runs `sql` on `query`: a text whose first six characters are "select" (any case)
// is opened, and true returned; anything else is executed and left with no result
// set. Throws ErroBanco.
bool ExecutaSQL(QSqlQuery& query, const QString& sql);
