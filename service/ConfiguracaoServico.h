#pragma once

#include "core/db/MotorBanco.h"

#include <QString>

class IniFile;

// The service's settings, read once from sistema.ini before listening starts and
// only read afterwards (by every worker).
struct ConfiguracaoServico
{
    QString pastaSistema; // ends in "/": where the connection logs go
    QString host = QStringLiteral("localhost");
    QString porta = QStringLiteral("3306");
    QString database = QStringLiteral("kyv");
    QString usuario;
    QString senha;
    bool debug = false;
    bool debugCom = false;
    int qualBanco = 0;
    int portaTcp = 3000;
    QString driverOdbc; // SQL Server and Oracle: the ODBC driver's name ([DADOS])
    bool verificaIpRelogio = true; // a clock is served only from its tbcoletor.ip
    int maximoConexoes = 0;        // 0: sized from the open-file limit
    int naoIdentificadosPorIp = 0; // peers of one address waiting to identify; 0: a quarter of the cap

    // The connection of a worker: the engine picks the Qt driver; a port that is not
    // a number gives the driver's default.
    ParametrosConexao parametros() const;
    // The server-time expression of the engine ("now()", "getdate()"); empty for an
    // engine whose statements with server time are not written.
    QString agoraServidor() const;
};

// Every setting of `ini` (missing file or key: the default); `pastaSistema` as given.
ConfiguracaoServico LeConfiguracaoServico(const IniFile& ini, const QString& pastaSistema);
