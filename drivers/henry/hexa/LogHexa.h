#pragma once

#include <QString>
#include <QStringList>

// The communication log of a Hexa-family driver, written only with [CONFIG] debug
// (Globais::ModoDebug): each line goes to the driver's log list (`Memo1`, stamped
// "dd/MM hh:mm:ss,zzz - ") and to its file in the program folder (stamped
// "hh:mm:ss,zzz "). Callers pass texts whose secrets are already omitted.
class LogHexa
{
public:
    explicit LogHexa(QString arquivo = QStringLiteral("loghexa.txt"), bool comBytes = true);

    void GravaLog(const QString& texto);
    // Lines are written ([CONFIG] debug): callers build costly texts only then.
    bool Ativo() const;
    // Byte by byte logging of what arrives: [CONFIG] debugcom as well, where the driver has it.
    bool logaBytes() const;

    const QString& arquivo() const { return arquivo_; }
    // The last lines logged (at most MaximoLinhas).
    const QStringList& Memo1() const { return memo_; }

    static constexpr int MaximoLinhas = 5000;

private:
    QString arquivo_;
    bool comBytes_;
    QStringList memo_;
};
