/*
 * Opens a separately named connection that lasts for this call and runs spBackup on it; a failed
 * open throws ErroSistema, a failed statement ErroBanco.
 */
#include "app/BackupServidor.h"

#include "core/db/ConexaoBD.h"
#include "core/db/ErroBanco.h"

#include <QSqlQuery>

void ExecutaBackupServidor(const ParametrosConexao& parametros)
{
    ConexaoBD conexao(QStringLiteral("ConexaoBackup"));
    conexao.configura(parametros);
    if (!conexao.abre())
        throw ErroSistema(conexao.ultimoErro());
    QSqlQuery q(conexao.banco());
    if (!q.exec(QStringLiteral("exec spBackup;1")))
        throw ErroBanco(QString(), q.lastError()); // the server's text alone
}
