#include "service/LogServico.h"

#include "core/util/ArquivoPrivado.h"
#include "drivers/henry/prisma/RedacaoPrisma.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTime>

namespace {
QMutex trancaArquivos;
}

LogServico::LogServico(QString pastaSistema, bool debug, bool debugCom)
    : pasta_(std::move(pastaSistema)), debug_(debug), debugCom_(debug && debugCom)
{
}

QString LogServico::arquivo(const QString& numeroREP) const
{
    QString nome;
    for (const QChar c : numeroREP)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            nome += c;
    return pasta_ + QStringLiteral("log") + nome + QStringLiteral(".txt");
}

void LogServico::grava(const QString& estado, const QString& numeroREP, const QString& mensagem) const
{
    if (!debug_)
        return;
    QString linha = QTime::currentTime().toString(QStringLiteral("hh:mm:ss,zzz: ")) + QStringLiteral(" - ") +
                    estado + QStringLiteral(" - ");
    if (!numeroREP.isEmpty())
        linha += numeroREP + QStringLiteral(" - ");
    linha += mensagem + QLatin1Char('\n');
    QMutexLocker tranca(&trancaArquivos);
    ArquivoPrivado::Grava(arquivo(numeroREP), linha.toUtf8());
}

void LogServico::gravaEnviado(const QString& estado, const QString& numeroREP, const QByteArray& quadro) const
{
    if (debugCom_)
        grava(estado, numeroREP, QStringLiteral(">>>> ") + Prisma::HexaParaLog(quadro));
}

void LogServico::gravaRecebido(const QString& estado, const QString& numeroREP,
                               const QByteArray& quadro) const
{
    if (debugCom_)
        grava(estado, numeroREP, QStringLiteral("recebendo... ") + Prisma::HexaParaLog(quadro));
}
