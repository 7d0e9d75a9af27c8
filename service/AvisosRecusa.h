#pragma once

#include "service/LogServico.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QTimer>

#include <optional>

// Once per key per window: the first event of a key in a window passes, with the number
// of its events that did not pass since the last one that did. At most `chaves` keys are
// kept; past them the first event of a new key in a window passes and the others are
// counted (excedentes), except that an event naming a registered clock passes when no
// event naming that clock passed in the window.
class LimiteAvisos
{
public:
    LimiteAvisos(qint64 janelaMs, int chaves) : janelaMs_(janelaMs), chaves_(chaves) {}

    // The events of `chave` held back since the last that passed; none: hold this one
    // back too. `relogio` is the id of the registered clock the event names (0: none);
    // `agoraMs` is a monotonic clock.
    std::optional<int> permite(const QString& chave, qint64 agoraMs, int relogio = 0);

    struct Excedentes
    {
        int retidos = 0;
        qint64 desdeMs = 0; // the first event of new keys past the keys kept, which passed
    };
    // The events of new keys held back while the keys were full, once the window of the
    // first of them has passed (then counted afresh); none: nothing held back to tell.
    std::optional<Excedentes> excedentes(qint64 agoraMs);

private:
    struct Estado
    {
        qint64 passou = 0;
        int retidos = 0;
    };
    // Drops the keys whose window has passed, when one may have.
    void limpa(qint64 agoraMs);
    // An event naming `relogio` passes at `agoraMs` unless one did in the window.
    bool avisaRelogio(int relogio, qint64 agoraMs);

    qint64 janelaMs_;
    int chaves_;
    QHash<QString, Estado> estados_;
    qint64 limpezaMs_ = 0;              // no key kept expires before
    QHash<int, qint64> avisosRelogios_; // when an event naming each clock last passed
    std::optional<Excedentes> excedentes_;
};

// What the door refuses (a peer from the wrong address, a connection beyond a cap, a
// clock's second session), written to "log.txt" of the program folder whatever the debug
// setting, once per key every window (ten minutes); the events held back meanwhile are
// counted in the next line of the key. A refusal naming a registered clock is written at
// least once a window for each clock; when the keys kept are full, the refusals of other
// new keys held back are counted in a line of their own once a window. A shorter window
// (a scaled time) keeps fewer keys in proportion, so as many origins a second fill them.
// Shared by every thread.
class AvisosRecusa
{
public:
    explicit AvisosRecusa(const QString& pastaSistema, qint64 janelaMs = JanelaMs);

    // `relogio`: the id of the registered clock the refusal names (0: none).
    void avisa(const QString& chave, const QString& mensagem, int relogio = 0);
    // Writes the count of the refusals held back for the keys being full, when due; a
    // timer of the thread that made this object calls it too.
    void descarrega();

    static constexpr qint64 JanelaMs = 10 * 60 * 1000;
    static constexpr int Chaves = 4096;
    // The keys kept for a window of `janelaMs`: Chaves for JanelaMs or longer.
    static int ChavesDaJanela(qint64 janelaMs);

private:
    LogServico log_;
    QMutex tranca_;
    QElapsedTimer relogio_;
    LimiteAvisos limite_;
    QTimer descarga_;
};
