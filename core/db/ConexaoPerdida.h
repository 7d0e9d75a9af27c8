#pragma once

#include <QSqlError>
#include <QStringList>

// Errors after which the server is gone and the connection must be opened again (MySQL
// 2006 "gone away", 2013 "lost", 2002/2003 "cannot connect"): an unattended program
// closes the connection and opens it again on its next pass.
inline bool ConexaoPerdida(const QSqlError& erro)
{
    static const QStringList codigos = {QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2002"),
                                        QStringLiteral("2003")};
    return erro.type() == QSqlError::ConnectionError || codigos.contains(erro.nativeErrorCode());
}
