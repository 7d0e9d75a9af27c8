#pragma once

#include "core/db/MotorBanco.h"

#include <QString>
#include <QTemporaryDir>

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
    bool reinicia();

private:
    bool script(const QString& acao);

    QTemporaryDir pasta_;
    int porta_ = 0;
    QString usuario_;
    QString senha_;
    bool ativo_ = false;
};
