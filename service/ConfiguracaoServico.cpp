/*
 * Fills one plain struct with the service's settings from the ini, then derives from it the
 * parameters of a database connection and the engine's server-time expression. Host, port and
 * database carry fallbacks of the service's own, handed to ler along with the key.
 */
#include "service/ConfiguracaoServico.h"

#include "core/db/ConexaoBD.h"
#include "core/db/MotorBanco.h"
#include "core/settings/ChavesIni.h"

ParametrosConexao ConfiguracaoServico::parametros() const
{
    ParametrosConexao p;
    p.tipoBanco = qualBanco;
    p.host = host;
    // The port stays text until here; toInt gives 0 when it is empty or not a number.
    p.porta = porta.toInt();
    p.banco = database;
    p.usuario = usuario;
    p.senha = senha;
    p.driverOdbc = driverOdbc;
    return p;
}

QString ConfiguracaoServico::agoraServidor() const
{
    const MotorBanco* motor = MotorBanco::para(qualBanco);
    return motor ? motor->agoraServidor() : QString();
}

ConfiguracaoServico LeConfiguracaoServico(const IniFile& ini, const QString& pastaSistema)
{
    ConfiguracaoServico c;
    c.pastaSistema = pastaSistema;
    c.host = ler(ini, Chaves::HostName, QString::fromLatin1(Chaves::HostNameServicoPadrao));
    c.porta = ler(ini, ChaveTexto{Chaves::Porta.secao, Chaves::Porta.chave, ""},
                  QString::fromLatin1(Chaves::PortaServicoPadrao));
    c.database = ler(ini, Chaves::Database, QString::fromLatin1(Chaves::DatabaseServicoPadrao));
    const Credenciais credenciais = lerCredenciais(ini);
    c.usuario = credenciais.usuario;
    c.senha = credenciais.senha;
    c.debug = ler(ini, Chaves::Debug);
    c.debugCom = ler(ini, Chaves::DebugCom);
    c.qualBanco = ler(ini, Chaves::QualBanco);
    c.portaTcp = ler(ini, Chaves::PortaTcp);
    // The driver name depends on the engine, so qualBanco has to be read before this line.
    c.driverOdbc = DriverOdbc(c.qualBanco, ini);
    c.verificaIpRelogio = ler(ini, Chaves::VerificaIpRelogio);
    c.maximoConexoes = ler(ini, Chaves::MaximoConexoes);
    c.naoIdentificadosPorIp = ler(ini, Chaves::NaoIdentificadosPorIp);
    return c;
}
