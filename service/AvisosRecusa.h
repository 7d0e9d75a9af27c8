#pragma once

#include "service/LogServico.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// Once per key per window: the first event of a key in a window passes, with the number
// of its events that did not pass since the last one that did. At most `chaves` keys are
// kept; past them the events of new keys share one key of their own.
class LimiteAvisos
{
public:
    LimiteAvisos(qint64 janelaMs, int chaves) : janelaMs_(janelaMs), chaves_(chaves) {}

    // The events of `chave` held back since the last that passed; none: hold this one
    // back too. `agoraMs` is a monotonic clock.
    std::optional<int> permite(const QString& chave, qint64 agoraMs);

private:
    struct Estado
    {
        qint64 passou = 0;
        int retidos = 0;
    };

    qint64 janelaMs_;
    int chaves_;
    QHash<QString, Estado> estados_;
};

// What the door refuses (a peer from the wrong address, a connection beyond a cap, a
// clock's second session), written to "log.txt" of the program folder whatever the debug
// setting, once per key every ten minutes; the events held back meanwhile are counted in
// the next line of the key. Shared by every thread.
class AvisosRecusa
{
public:
    explicit AvisosRecusa(const QString& pastaSistema);

    void avisa(const QString& chave, const QString& mensagem);

    static constexpr qint64 JanelaMs = 10 * 60 * 1000;
    static constexpr int Chaves = 4096;

private:
    LogServico log_;
    QMutex tranca_;
    QElapsedTimer relogio_;
    LimiteAvisos limite_{JanelaMs, Chaves};
};
