#pragma once

#include <QByteArray>
#include <QString>

// Communication log of the Prisma-family drivers, written only with [CONFIG] debug
// (Globais::ModoDebug), in the program folder: "log1.txt" gets one line per event,
// "log.err" the bytes received before a reply time-out.
namespace LogPrisma {

inline const QString ArquivoLog = QStringLiteral("log1.txt");
inline const QString ArquivoErro = QStringLiteral("log.err");

// Whether lines are written: a caller skips building a costly text otherwise.
bool Ativo();
// Appends "hh:mm:ss,zzz " and the text to "log1.txt".
void GravaLog(const QString& texto);
// Writes "log.err" anew: one line per received byte, secrets omitted.
void GravaRecebidos(const QByteArray& recebidos);

} // namespace LogPrisma
