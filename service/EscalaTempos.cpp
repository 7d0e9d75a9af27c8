/*
 * Turns a text into a factor in (0, 1] and shortens the service's delays by it; a rejected text
 * leaves the factor at 1 and a warning.
 */
#include "service/EscalaTempos.h"

#include <algorithm>
#include <cmath>

EscalaTempos::EscalaTempos(const QString& texto)
{
    if (texto.isEmpty())
        return;
    bool ok = false;
    const double valor = texto.toDouble(&ok);
    if (ok && valor > 0 && valor <= 1) {
        fator_ = valor;
        return;
    }
    aviso_ = QStringLiteral("%1=%2 ignorado: esperado um número maior que 0 e até 1")
                 .arg(QString::fromLatin1(Variavel), texto);
}

int EscalaTempos::escala(int ms) const
{
    return static_cast<int>(std::lround(std::max(ms, 0) * fator_));
}

TemposServico EscalaTempos::aplica(TemposServico tempos) const
{
    tempos.msPorSegundo = std::max(1, escala(tempos.msPorSegundo));
    // The floor is 1000 ms, or the deadline itself when shorter: at factor 0.01, 5000 gives 1000
    // and 800 stays 800.
    tempos.prazoIdentificacaoCurtoMs =
        std::max(std::min(PrazoCurtoMinimoMs, tempos.prazoIdentificacaoCurtoMs),
                 escala(tempos.prazoIdentificacaoCurtoMs));
    return tempos;
}
