#pragma once

#include <QByteArray>
#include <QString>

// How much of the log one connection (or a group of them) may fill: `bytes` per window of
// `janelaMs`. Past it the lines are dropped until the window ends; the first line dropped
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

// The debug log of a clock connection: one file per identified clock in the program
// folder, "log" + the letters and digits of its REP number + ".txt" ("log.txt" for
// connections not identified), mode 0600, one whole line per event: control
// characters of the state, number and message are written escaped ("\x0a"), so text
// from a peer can never start a line of its own. Connections that share a file never
// interleave their lines. With debug off only the lines written `sempre` (a stopped
// collection, a refusal, a longer reply deadline) are. A file that a line would take
// past its limit first becomes the previous one, its name + ".1" (one kept). The lines of
// the connections not yet admitted share one quota.
class LogServico
{
public:
    static constexpr qint64 LimiteArquivo = 8 * 1024 * 1024;
    // What the lines of all the connections not yet admitted may fill together per hour.
    static constexpr qint64 CotaAnonimos = 1024 * 1024;
    static constexpr qint64 JanelaCotaMs = 3600 * 1000;

    LogServico(QString pastaSistema, bool debug, bool debugCom, qint64 limiteArquivo = LimiteArquivo);

    // The file of a REP number, always inside the program folder.
    QString arquivo(const QString& numeroREP) const;

    // "hh:mm:ss,zzz:  - " + state + " - " + [REP number + " - "] + message; the bytes
    // written (0 with debug off, unless `sempre`).
    qsizetype grava(const QString& estado, const QString& numeroREP, const QString& mensagem,
                    bool sempre = false) const;
    // A line of a connection not yet admitted, to "log.txt": past CotaAnonimos in the hour
    // such lines are dropped until the hour ends, the first replaced by one note.
    qsizetype gravaAnonima(const QString& estado, const QString& mensagem, bool sempre = false) const;
    // The previous file of `arquivo`.
    static QString Anterior(const QString& arquivo) { return arquivo + QStringLiteral(".1"); }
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
    QByteArray linha(const QString& estado, const QString& numeroREP, const QString& mensagem) const;
    // Appends, after passing the file to its previous one when the line would take it past
    // the limit; the caller holds the files' lock.
    void acrescenta(const QString& numeroREP, const QByteArray& bytes) const;

    QString pasta_;
    bool debug_;
    bool debugCom_;
    qint64 limiteArquivo_;
    mutable CotaLog cotaAnonimos_{CotaAnonimos, JanelaCotaMs};
};
