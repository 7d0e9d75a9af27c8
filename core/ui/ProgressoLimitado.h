#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Progress (a bar's value, a countdown text) shown at a bounded rate: a widget repaints
// itself on every value it takes, so a run that steps thousands of times per second
// shows its steps at most once per interval. A step that comes while the widget rests
// is shown at once; later ones wait for the interval's end, where the last of them is
// shown; conclui() shows the last one at once.
class ProgressoLimitado : public QObject
{
public:
    static constexpr int IntervaloPadraoMs = 200;

    explicit ProgressoLimitado(QObject* pai = nullptr, int intervaloMs = IntervaloPadraoMs);

    // `mostra` puts the step on screen.
    void atualiza(std::function<void()> mostra);
    // Shows the step that waits, if any; the next step is shown at once.
    void conclui();

private:
    void mostra(std::function<void()> passo);
    void fimDoIntervalo();

    QTimer timer_;
    std::function<void()> pendente_;
};
