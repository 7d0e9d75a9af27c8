#pragma once

#include "core/Globais.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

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

// Prepares `sql` on `banco`, binds each parameter (":" + its name) and runs it; the
// query, positioned before its first row. Throws ErroBanco naming `passo`.
QSqlQuery ExecutaSQL(const QSqlDatabase& banco, const QString& passo, const QString& sql,
                     std::initializer_list<std::pair<const char*, QVariant>> parametros);
// The same with parameters gathered while the statement was built.
QSqlQuery ExecutaSQL(const QSqlDatabase& banco, const QString& passo, const QString& sql,
                     const QVariantMap& parametros);
