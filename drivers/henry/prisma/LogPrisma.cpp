/*
 * Writes the log files through ArquivoPrivado, testing Globais::ModoDebug at each call, so the
 * switch acts at once. GravaLog writes its text as given: frame bytes must first go through the
 * RedacaoPrisma functions, as GravaRecebidos does with BytesParaLog.
 */
#include "drivers/henry/prisma/LogPrisma.h"

#include "core/Globais.h"
#include "core/util/ArquivoPrivado.h"
#include "drivers/henry/prisma/RedacaoPrisma.h"

#include <QTime>

namespace LogPrisma {

bool Ativo()
{
    return Globais::ModoDebug;
}

void GravaLog(const QString& texto)
{
    if (!Ativo())
        return;
    ArquivoPrivado::Grava(
        Globais::PastaSistema + ArquivoLog,
        (QTime::currentTime().toString(QStringLiteral("hh:mm:ss,zzz")) + u' ' + texto + u'\n').toUtf8());
}

void GravaRecebidos(const QByteArray& recebidos)
{
    if (!Globais::ModoDebug)
        return;
    QString texto;
    for (const QString& linha : Prisma::BytesParaLog(recebidos))
        texto += linha + u'\n';
    ArquivoPrivado::Grava(Globais::PastaSistema + ArquivoErro, texto.toUtf8(), false);
}

} // namespace LogPrisma
