#include "core/ui/ProgressoLimitado.h"

ProgressoLimitado::ProgressoLimitado(Mostra mostra, QObject* pai, int intervaloMs)
    : QObject(pai), mostra_(std::move(mostra))
{
    timer_.setSingleShot(true);
    timer_.setInterval(intervaloMs);
    connect(&timer_, &QTimer::timeout, this, &ProgressoLimitado::fimDoIntervalo);
}

void ProgressoLimitado::atualiza(int posicao, int maximo)
{
    if (timer_.isActive())
        pendente_.emplace(posicao, maximo);
    else
        mostra(posicao, maximo);
}

void ProgressoLimitado::conclui()
{
    timer_.stop();
    if (const auto valor = std::exchange(pendente_, std::nullopt))
        mostra_(valor->first, valor->second);
}

void ProgressoLimitado::mostra(int posicao, int maximo)
{
    pendente_.reset();
    timer_.start();
    mostra_(posicao, maximo);
}

void ProgressoLimitado::fimDoIntervalo()
{
    if (const auto valor = pendente_)
        mostra(valor->first, valor->second);
}
