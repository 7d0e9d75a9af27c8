#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Table name -> its primary key and columns as text, from the expected MySQL schema
// and from a database's information_schema.
QMap<QString, QString> EsquemaEsperado();
QMap<QString, QString> EsquemaDoBanco(const QSqlDatabase& db);
// One expectation per table, so that a difference names its table.
void ComparaEsquemas(const QMap<QString, QString>& esperado, const QMap<QString, QString>& obtido);

// The rows of a select, fields joined by "|", NULL written "NULL".
QStringList LinhasDaConsulta(const QSqlDatabase& db, const QString& sql);
