#include "drivers/henry/prisma/LogPrisma.h"

#include "core/Globais.h"
#include "drivers/henry/prisma/RedacaoPrisma.h"

#include <QFile>
#include <QTime>

namespace LogPrisma {

static void grava(const QString& arquivo, QIODevice::OpenMode modo, const QString& texto)
{
    QFile log(Globais::PastaSistema + arquivo);
    if (log.open(modo | QIODevice::WriteOnly | QIODevice::Text))
        log.write(texto.toUtf8());
}

void GravaLog(const QString& texto)
{
    if (!Globais::ModoDebug)
        return;
    grava(ArquivoLog, QIODevice::Append,
          QTime::currentTime().toString(QStringLiteral("hh:mm:ss,zzz")) + u' ' + texto + u'\n');
}

void GravaRecebidos(const QByteArray& recebidos)
{
    if (!Globais::ModoDebug)
        return;
    QString texto;
    for (const QString& linha : Prisma::BytesParaLog(recebidos))
        texto += linha + u'\n';
    grava(ArquivoErro, QIODevice::Truncate, texto);
}

} // namespace LogPrisma
