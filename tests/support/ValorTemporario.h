#pragma once

#include <utility>

// Gives a process-wide value (a driver's default timings) another value for the life of
// the object, and the old one back after.
template <typename T>
class ValorTemporario
{
public:
    ValorTemporario(T& alvo, T valor) : alvo_(alvo), salvo_(std::exchange(alvo, std::move(valor))) {}
    ~ValorTemporario() { alvo_ = std::move(salvo_); }
    ValorTemporario(const ValorTemporario&) = delete;
    ValorTemporario& operator=(const ValorTemporario&) = delete;

private:
    T& alvo_;
    T salvo_;
};
