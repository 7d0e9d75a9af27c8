#include "app/BackupServidor.h"

#include "core/db/ConexaoBD.h"
#include "core/util/Erros.h"

#include <QSqlError>
#include <QSqlQuery>

QString ExecutaBackupServidor(const ParametrosConexao& parametros)
{
    try {
        ConexaoBD conexao(QStringLiteral("ConexaoBackup"));
        conexao.configura(parametros);
        if (!conexao.abre())
            return conexao.ultimoErro();
        QSqlQuery q(conexao.banco());
        const bool ok = q.exec(QStringLiteral("exec spBackup;1"));
        const QString erro = ok ? QString() : q.lastError().text();
        q.finish();
        return erro;
    } catch (const ErroSistema& e) {
        return e.mensagem();
    }
}
