#pragma once

#include "core/db/MotorBanco.h"

// The SQL Server backup: the stored procedure spBackup run on a connection of its own
// with the given settings, which writes the backup file on the server. Throws
// ErroSistema with the server's text when the connection or the procedure fails.
void ExecutaBackupServidor(const ParametrosConexao& parametros);
