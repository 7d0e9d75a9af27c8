#include "service/LogServico.h"

#include "core/util/ArquivoPrivado.h"
#include "drivers/henry/prisma/RedacaoPrisma.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTime>

#include <algorithm>

namespace {
QMutex trancaArquivos;

bool Controle(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}
} // namespace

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

QString LogServico::SemControle(const QString& texto)
{
    if (std::none_of(texto.cbegin(), texto.cend(), [](QChar c) { return Controle(c.unicode()); }))
        return texto;
    QString escrito;
    escrito.reserve(texto.size() + 16);
    for (const QChar c : texto) {
        if (!Controle(c.unicode()))
            escrito += c;
        else if (c.unicode() <= 0xFF)
            escrito += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            escrito += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return escrito;
}

qsizetype LogServico::grava(const QString& estado, const QString& numeroREP, const QString& mensagem) const
{
    if (!debug_)
        return 0;
    QString linha = QTime::currentTime().toString(QStringLiteral("hh:mm:ss,zzz: ")) + QStringLiteral(" - ") +
                    SemControle(estado) + QStringLiteral(" - ");
    if (!numeroREP.isEmpty())
        linha += SemControle(numeroREP) + QStringLiteral(" - ");
    linha += SemControle(mensagem) + QLatin1Char('\n');
    const QByteArray bytes = linha.toUtf8();
    QMutexLocker tranca(&trancaArquivos);
    ArquivoPrivado::Grava(arquivo(numeroREP), bytes);
    return bytes.size();
}

QString LogServico::TextoEnviado(const QByteArray& quadro)
{
    return QStringLiteral(">>>> ") + Prisma::HexaParaLog(quadro);
}

QString LogServico::TextoRecebido(const QByteArray& quadro)
{
    return QStringLiteral("recebendo... ") + Prisma::HexaParaLog(quadro);
}

CotaLog::Uso CotaLog::consome(qint64 tamanho, qint64 agoraMs)
{
    if (inicioJanela_ < 0 || agoraMs - inicioJanela_ >= janelaMs_) {
        inicioJanela_ = agoraMs;
        usados_ = 0;
        avisada_ = false;
    }
    if (usados_ + tamanho <= bytes_) {
        usados_ += tamanho;
        return Uso::Grava;
    }
    if (avisada_)
        return Uso::Descarta;
    avisada_ = true;
    return Uso::Esgotou;
}
