#pragma once

#include <QByteArray>
#include <QString>

// The debug log of a clock connection: one file per identified clock in the program
// folder, "log" + the letters and digits of its REP number + ".txt" ("log.txt" for
// connections not identified), mode 0600, one whole line per event: control
// characters of the state, number and message are written escaped ("\x0a"), so text
// from a peer can never start a line of its own. Connections that share a file never
// interleave their lines. Nothing is opened with debug off.
class LogServico
{
public:
    LogServico(QString pastaSistema, bool debug, bool debugCom);

    // The file of a REP number, always inside the program folder.
    QString arquivo(const QString& numeroREP) const;

    // "hh:mm:ss,zzz:  - " + state + " - " + [REP number + " - "] + message; the bytes
    // written (0 with debug off).
    qsizetype grava(const QString& estado, const QString& numeroREP, const QString& mensagem) const;
    // The byte traces of debugcom: ">>>> " + the frame sent, or "recebendo... " + the
    // frame taken, as hexadecimal pairs with template bytes and PIS/CPF omitted.
    static QString TextoEnviado(const QByteArray& quadro);
    static QString TextoRecebido(const QByteArray& quadro);
    bool ativo() const { return debug_; }
    bool debugCom() const { return debugCom_; }

    // `texto` with every control character (C0, DEL, C1, line and paragraph separators)
    // written as "\x" + two hexadecimal digits ("\u" + four above 0xFF).
    static QString SemControle(const QString& texto);

private:
    QString pasta_;
    bool debug_;
    bool debugCom_;
};

// How much of the log one connection may fill: `bytes` per window of `janelaMs`. Past
// it the connection's lines are dropped until the window ends; the first line dropped
// is replaced by one note.
class CotaLog
{
public:
    CotaLog(qint64 bytes, qint64 janelaMs) : bytes_(bytes), janelaMs_(janelaMs) {}

    enum class Uso
    {
        Grava,   // the line fits
        Esgotou, // it does not: write the note instead
        Descarta
    };
    // Takes a line of `tamanho` bytes at `agoraMs` (a monotonic clock).
    Uso consome(qint64 tamanho, qint64 agoraMs);
    qint64 bytes() const { return bytes_; }

private:
    qint64 bytes_;
    qint64 janelaMs_;
    qint64 inicioJanela_ = -1;
    qint64 usados_ = 0;
    bool avisada_ = false;
};
