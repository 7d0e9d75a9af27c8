/*
 * The single-shot timer is also the state: while it runs, a new step only replaces the waiting
 * one.
 */
#include "core/ui/ProgressoLimitado.h"

#include <utility>

ProgressoLimitado::ProgressoLimitado(QObject* pai, int intervaloMs) : QObject(pai)
{
    timer_.setSingleShot(true);
    timer_.setInterval(intervaloMs);
    connect(&timer_, &QTimer::timeout, this, &ProgressoLimitado::fimDoIntervalo);
}

void ProgressoLimitado::atualiza(std::function<void()> mostra)
{
    if (timer_.isActive())
        pendente_ = std::move(mostra);
    else
        this->mostra(std::move(mostra));
}

void ProgressoLimitado::conclui()
{
    timer_.stop();
    if (const std::function<void()> passo = std::exchange(pendente_, nullptr))
        passo();
}

void ProgressoLimitado::mostra(std::function<void()> passo)
{
    // The timer starts before the step runs, so an atualiza() called from inside the step waits
    // instead of nesting.
    pendente_ = nullptr;
    timer_.start();
    passo();
}

void ProgressoLimitado::fimDoIntervalo()
{
    if (pendente_)
        mostra(std::exchange(pendente_, nullptr));
}
