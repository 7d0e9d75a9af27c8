#pragma once

#include "core/db/MotorBanco.h"

#include <QString>

#include <optional>

class IniFile;

// What the scheduler and the collector read of sistema.ini at start: the database
// connection of [DADOS] (HostName, porta, database, qualbanco, the Base64 usuario and
// senha) and the collector's hand-over switch and HR database.
struct ConfiguracaoAgente
{
    ParametrosConexao conexao;
    bool importaTarvelon = false; // [CONFIG] IMPORTATARVELON
    QString bancoTarvelon;        // [DADOS] databasetarv
};

// Nothing for an engine other than MySQL (0) or SQL Server (1): no connection is set up.
std::optional<ConfiguracaoAgente> LeConfiguracaoAgente(const IniFile& ini);

// A line of a program's log file in the program folder (mode 0600): the time, then
// the text. False when it cannot be written.
bool GravaLogAgente(const QString& arquivo, const QString& texto);
