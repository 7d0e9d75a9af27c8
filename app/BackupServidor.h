#pragma once

#include "core/db/MotorBanco.h"

#include <QString>

// The SQL Server backup: the stored procedure spBackup run on a connection of its own
// with the given settings, which writes the backup file on the server. Gives the
// server's error text, empty on success.
QString ExecutaBackupServidor(const ParametrosConexao& parametros);
