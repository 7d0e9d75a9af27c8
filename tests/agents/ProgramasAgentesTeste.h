#pragma once

#include "core/settings/ChavesIni.h"
#include "core/settings/IniFile.h"
#include "tests/support/BancoTeste.h"

#include <QString>

// The sistema.ini of a scheduler or collector folder, connected to the test database.
inline void GravaIniAgente(const QString& pasta, const BancoTeste& banco)
{
    IniFile ini(pasta + QStringLiteral("/sistema.ini"));
    const ParametrosConexao p = banco.parametros();
    gravar(ini, Chaves::HostName, p.host);
    gravar(ini, Chaves::Porta, p.porta);
    gravar(ini, Chaves::Database, p.banco);
    gravarCredenciais(ini, {p.usuario, p.senha});
}
