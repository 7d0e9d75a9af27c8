/*
 * Formats log events as single lines and appends them to text files chosen by REP number, rotating
 * a file that would grow past its limit. Both writing methods build their bytes with linha, then
 * hold one lock around acrescenta, so rotation and append are a single step. The anonymous path
 * also consults CotaLog under that lock, because its counters change although the method is const.
 * CotaLog has no clock of its own and takes the time from its caller.
 */
#include "service/LogServico.h"

#include "core/util/ArquivoPrivado.h"
#include "drivers/henry/prisma/RedacaoPrisma.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {
// Shared by every LogServico in the process, since two objects with the same folder write the same
// files.
QMutex trancaArquivos;

bool Controle(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}
} // namespace

LogServico::LogServico(QString pastaSistema, bool debug, bool debugCom, qint64 limiteArquivo)
    : pasta_(std::move(pastaSistema)), debug_(debug), debugCom_(debug && debugCom),
      limiteArquivo_(limiteArquivo)
{
}

QString LogServico::arquivo(const QString& numeroREP) const
{
    // Keeping only ASCII letters and digits leaves separators and dots out of the name: "../12"
    // gives "log12.txt". pasta_ is joined as it is, so it has to end with its separator.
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

QByteArray LogServico::linha(const QString& estado, const QString& numeroREP, const QString& mensagem) const
{
    QString texto = QTime::currentTime().toString(QStringLiteral("hh:mm:ss,zzz: ")) + QStringLiteral(" - ") +
                    SemControle(estado) + QStringLiteral(" - ");
    if (!numeroREP.isEmpty())
        texto += SemControle(numeroREP) + QStringLiteral(" - ");
    texto += SemControle(mensagem) + QLatin1Char('\n');
    return texto.toUtf8();
}

void LogServico::acrescenta(const QString& numeroREP, const QByteArray& bytes) const
{
    const QString caminho = arquivo(numeroREP);
    const QFileInfo info(caminho);
    // A file may reach the limit exactly. A missing file is not rotated, so a single line longer
    // than the limit is still written, to a new file. On POSIX, std::rename replaces an existing
    // ".1", where QFile::rename would refuse.
    if (info.exists() && info.size() + bytes.size() > limiteArquivo_)
        std::rename(QFile::encodeName(caminho).constData(), QFile::encodeName(Anterior(caminho)).constData());
    ArquivoPrivado::Grava(caminho, bytes);
}

qsizetype LogServico::grava(const QString& estado, const QString& numeroREP, const QString& mensagem,
                            bool sempre) const
{
    if (!debug_ && !sempre)
        return 0;
    const QByteArray bytes = linha(estado, numeroREP, mensagem);
    QMutexLocker tranca(&trancaArquivos);
    acrescenta(numeroREP, bytes);
    return bytes.size();
}

qsizetype LogServico::gravaAnonima(const QString& estado, const QString& mensagem, bool sempre) const
{
    if (!debug_ && !sempre)
        return 0;
    QByteArray bytes = linha(estado, QString(), mensagem);
    const qint64 agoraMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    QMutexLocker tranca(&trancaArquivos);
    switch (cotaAnonimos_.consome(bytes.size(), agoraMs)) {
    case CotaLog::Uso::Grava:
        break;
    case CotaLog::Uso::Esgotou:
        // The note takes the place of the line and is not charged to the quota.
        bytes =
            linha(estado, QString(),
                  QStringLiteral("Log das conexões não identificadas suspenso: mais de %1 bytes em uma hora")
                      .arg(cotaAnonimos_.bytes()));
        break;
    case CotaLog::Uso::Descarta:
        return 0;
    }
    acrescenta(QString(), bytes);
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
    // A window opens with the first line after the previous one ended, not on the clock hour: with
    // an hour's window, a line at 5000 ms opens one that ends at 3605000 ms. -1 means none has
    // opened yet.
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
