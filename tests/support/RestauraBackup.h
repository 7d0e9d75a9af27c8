#pragma once

#include "tests/support/BancoTeste.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Runs the backup script `arquivo` through the mariadb client (by its absolute path) on
// `servidor`; fails the test when the client fails. `modo`: the sql_mode of the client's
// session before the script runs (empty: the server's).
void RestauraPeloCliente(const ServidorTeste& servidor, const QString& arquivo, const QString& modo = {});

// Every trigger of the connected database, one line each: name, table, timing, event,
// order among those of its table and event, sql_mode and body; sorted.
QStringList GatilhosDoBanco(const QSqlDatabase& db);
