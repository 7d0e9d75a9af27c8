/*
 * Writes bytes to owner-only files and sets the permissions of open ones.
 */
#include "core/util/ArquivoPrivado.h"

#include <QFile>

namespace ArquivoPrivado {

bool Grava(const QString& caminho, const QByteArray& dados, bool anexa)
{
    QFile arquivo(caminho);
    const bool existia = arquivo.exists();
    if (!arquivo.open(QIODevice::WriteOnly | (anexa ? QIODevice::Append : QIODevice::Truncate), SoDono))
        return false;
    // The mode given to open() applies only to a file it creates, so an older file is restricted
    // before data goes in.
    if (existia && !arquivo.setPermissions(SoDono))
        return false;
    return arquivo.write(dados) == dados.size() && arquivo.flush();
}

void Restringe(QFileDevice& arquivo, QFileDevice::Permissions permissoes)
{
    arquivo.setPermissions(permissoes);
}

} // namespace ArquivoPrivado
