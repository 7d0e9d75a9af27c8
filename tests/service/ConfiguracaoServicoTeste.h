#pragma once

#include "service/ConfiguracaoServico.h"
#include "tests/support/BancoTeste.h"

#include <QString>

// A service's settings over the test database `banco`: its folder is `pasta`, and it
// listens on any free port.
inline ConfiguracaoServico ConfiguracaoServicoTeste(const BancoTeste& banco, const QString& pasta)
{
    ConfiguracaoServico configuracao;
    configuracao.pastaSistema = pasta + QLatin1Char('/');
    const ParametrosConexao p = banco.parametros();
    configuracao.host = p.host;
    configuracao.porta = QString::number(p.porta);
    configuracao.database = p.banco;
    configuracao.usuario = p.usuario;
    configuracao.senha = p.senha;
    configuracao.portaTcp = 0;
    return configuracao;
}
