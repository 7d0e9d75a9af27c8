#pragma once

#include <QByteArray>
#include <QString>

// The debug log of a clock connection: one file per clock in the program folder,
// "log" + the letters and digits of its REP number + ".txt" ("log.txt" before it is
// known), mode 0600, one whole line per event. Connections that share a file never
// interleave their lines. Nothing is opened with debug off.
class LogServico
{
public:
    LogServico(QString pastaSistema, bool debug, bool debugCom);

    // The file of a REP number, always inside the program folder.
    QString arquivo(const QString& numeroREP) const;

    // "hh:mm:ss,zzz:  - " + state + " - " + [REP number + " - "] + message.
    void grava(const QString& estado, const QString& numeroREP, const QString& mensagem) const;
    // With debugcom on: ">>>> " + the frame sent, or "recebendo... " + the frame taken,
    // as hexadecimal pairs with template bytes and PIS/CPF omitted.
    void gravaEnviado(const QString& estado, const QString& numeroREP, const QByteArray& quadro) const;
    void gravaRecebido(const QString& estado, const QString& numeroREP, const QByteArray& quadro) const;
    bool debugCom() const { return debugCom_; }

private:
    QString pasta_;
    bool debug_;
    bool debugCom_;
};
