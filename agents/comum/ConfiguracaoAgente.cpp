/*
 * Turns the settings of an ini file into the connection parameters an agent starts from, and
 * writes time-stamped lines to the agents' logs. An engine it does not support ends the reading
 * before the credentials are read.
 */
#include "agents/comum/ConfiguracaoAgente.h"

#include "core/Globais.h"
#include "core/db/ConexaoBD.h"
#include "core/settings/ChavesIni.h"
#include "core/util/ArquivoPrivado.h"

#include <QDateTime>

std::optional<ConfiguracaoAgente> LeConfiguracaoAgente(const IniFile& ini)
{
    const int tipo = ler(ini, Chaves::QualBanco);
    if (tipo != TiposBanco::MySQL && tipo != TiposBanco::SqlServer)
        return std::nullopt;
    ConfiguracaoAgente c;
    c.conexao.tipoBanco = tipo;
    c.conexao.host = ler(ini, Chaves::HostName);
    c.conexao.porta = ler(ini, Chaves::Porta);
    c.conexao.banco = ler(ini, Chaves::Database);
    const Credenciais credenciais = lerCredenciais(ini);
    c.conexao.usuario = credenciais.usuario;
    c.conexao.senha = credenciais.senha;
    c.conexao.driverOdbc = DriverOdbc(tipo, ini);
    c.importaTarvelon = ler(ini, Chaves::ImportaTarvelon);
    c.bancoTarvelon = ler(ini, Chaves::DatabaseTarv);
    return c;
}

bool GravaLogAgente(const QString& arquivo, const QString& texto)
{
    const QString linha =
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" - ") + texto;
    // Folder and name are joined as they are, so PastaSistema must end in "/" and be set before
    // the first line is logged.
    return ArquivoPrivado::Grava(Globais::PastaSistema + arquivo, (linha + u'\n').toUtf8());
}
