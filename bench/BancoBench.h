#pragma once

#include <QSqlDatabase>
#include <QString>

// A benchmark's own database on the server of scripts/db.sh (KYV_DB_HOST, KYV_DB_PORT,
// KYV_DB_USER, KYV_DB_PASSWORD), through one connection named after the program. Failures
// are told on stderr, after the program's name.

// Opens the connection `programa` to the server; false when there is none.
bool AbreServidor(const QString& programa);
// The connection's name and the connection.
QString Conexao();
QSqlDatabase Banco();
// Runs SQL; false when it fails.
bool Executa(const QString& sql);
// The first value of a select as a number; -1 when it fails.
qint64 Conta(const QString& sql);
// Creates the database `nome` afresh with the system's whole schema and makes it the
// connection's current one.
bool CriaBancoComEsquema(const QString& nome);
// Drops the database `nome` when connected, and removes the connection.
void DescartaBanco(const QString& nome);
