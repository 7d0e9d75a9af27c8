#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

// Progress shown at a bounded rate: a bar repaints itself on every value it takes, so a
// run that steps thousands of times per second shows its values at most once per
// interval. A value that comes while the bar rests is shown at once; later ones wait
// for the interval's end, where the last of them is shown; conclui() shows the last
// value at once.
class ProgressoLimitado : public QObject
{
public:
    using Mostra = std::function<void(int posicao, int maximo)>;
    static constexpr int IntervaloPadraoMs = 200;

    explicit ProgressoLimitado(Mostra mostra, QObject* pai = nullptr, int intervaloMs = IntervaloPadraoMs);

    void atualiza(int posicao, int maximo);
    // Shows the value that waits, if any; the next value is shown at once.
    void conclui();

private:
    void mostra(int posicao, int maximo);
    void fimDoIntervalo();

    Mostra mostra_;
    QTimer timer_;
    std::optional<std::pair<int, int>> pendente_;
};
