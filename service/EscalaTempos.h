#pragma once

#include "service/TSockThread.h"

#include <QString>

// A factor in (0, 1] that shortens the service's fixed delays (listening after start, the
// seconds of the collection intervals, of the window of refusal lines, of the minute
// between two readings of the clocks and of the pause when no descriptor is left, and
// the identification deadline near the caps, to no less than PrazoCurtoMinimoMs) so that
// tests see hours of cycles in seconds; the program reads it from the environment
// variable named by `Variavel`.
class EscalaTempos
{
public:
    static constexpr const char* Variavel = "KYV_ESCALA_TEMPOS";

    // `texto` empty: no scaling. A text that is not a number in (0, 1] is ignored and
    // aviso() tells why.
    explicit EscalaTempos(const QString& texto = {});

    double fator() const { return fator_; }
    const QString& aviso() const { return aviso_; }
    // `ms` scaled, at least 0.
    int escala(int ms) const;
    // `tempos` with its seconds of interval scaled (at least a millisecond each), and its
    // identification deadline near the caps.
    TemposServico aplica(TemposServico tempos) const;
    // A clock answers within this even on a loaded machine.
    static constexpr int PrazoCurtoMinimoMs = 1000;

private:
    double fator_ = 1.0;
    QString aviso_;
};
