/*
 * Writes each entry, while debug mode is on, as a stamped line to a list in memory and to a file;
 * the global flags are read at each call, so a change takes effect with the next entry.
 */
#include "drivers/henry/hexa/LogHexa.h"

#include "core/Globais.h"
#include "core/util/ArquivoPrivado.h"

#include <QDateTime>

LogHexa::LogHexa(QString arquivo, bool comBytes) : arquivo_(std::move(arquivo)), comBytes_(comBytes) {}

bool LogHexa::Ativo() const
{
    return Globais::ModoDebug;
}

void LogHexa::GravaLog(const QString& entrada)
{
    if (!Ativo())
        return;
    // One line per entry: line breaks inside a text are shown escaped.
    QString texto = entrada;
    texto.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    const QDateTime agora = QDateTime::currentDateTime();
    // Dropping the oldest line before the append keeps the list within MaximoLinhas.
    if (memo_.size() >= MaximoLinhas)
        memo_.removeFirst();
    memo_ << agora.toString(QStringLiteral("dd/MM hh:mm:ss,zzz")) + QStringLiteral(" - ") + texto;
    ArquivoPrivado::Grava(Globais::PastaSistema + arquivo_,
                          (agora.toString(QStringLiteral("hh:mm:ss,zzz")) + u' ' + texto + u'\n').toUtf8());
}

bool LogHexa::logaBytes() const
{
    return comBytes_ && Globais::ModoDebug && Globais::ModoDebugCom;
}
