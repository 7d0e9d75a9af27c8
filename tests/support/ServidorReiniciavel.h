#pragma once

#include "core/db/MotorBanco.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// A MariaDB server of the test's own (scripts/db.sh, its data kept in a temporary folder,
// a free loopback port), for tests that stop and start the server in the middle of a
// run; never the suite's server. Stopped and removed at the end.
class ServidorReiniciavel
{
public:
    ServidorReiniciavel();
    ~ServidorReiniciavel();
    ServidorReiniciavel(const ServidorReiniciavel&) = delete;
    ServidorReiniciavel& operator=(const ServidorReiniciavel&) = delete;

    // False when the server did not come up (the test is failed already).
    bool ativo() const { return ativo_; }
    // A MySQL connection's settings to database `banco` on it.
    ParametrosConexao parametros(const QString& banco) const;
    // Stops the server and starts it again on the same data; false on a failure.
    bool reinicia() { return para() && inicia(); }
    // Stops the server, or starts it again on the same data; false on a failure. While
    // the script runs, `enquanto` is called over and over (it runs the test's events,
    // so that peers keep being served); without it the call just waits.
    using Enquanto = std::function<void()>;
    bool para(const Enquanto& enquanto = {});
    bool inicia(const Enquanto& enquanto = {});
    // Creates database `banco` with the whole schema (CriaEsquemaCompleto) and returns a
    // connection to it named `nomeConexao`, open; fails the test on an error. The caller
    // removes the connection with QSqlDatabase::removeDatabase.
    QSqlDatabase criaBanco(const QString& nomeConexao, const QString& banco) const;
    // The first value of `sql` on `db` (of this server), opened again first when a restart
    // closed it; empty when the statement fails.
    static QString valor(QSqlDatabase& db, const QString& sql);

private:
    bool script(const QString& acao, const Enquanto& enquanto);

    QTemporaryDir pasta_;
    int porta_ = 0;
    QString usuario_;
    QString senha_;
    bool ativo_ = false;
};
