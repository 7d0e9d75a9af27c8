#pragma once

#include "service/TSockThread.h"

#include <QString>

// A factor in (0, 1] that shortens the service's fixed delays (listening after start, the
// seconds of the collection intervals, of the window of refusal lines and of the minute
// between two readings of the clocks) so that tests see hours of cycles in seconds; the
// program reads it from the environment variable named by `Variavel`.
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
    // `tempos` with its seconds of interval scaled (at least a millisecond each).
    TemposServico aplica(TemposServico tempos) const;

private:
    double fator_ = 1.0;
    QString aviso_;
};
