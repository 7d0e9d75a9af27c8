#pragma once

#include "drivers/henry/prisma/TrocaPrisma.h"

// Shortens the timings of the Prisma exchanges created while it lives: 100 ms per
// reply, five sends, 5 s to connect.
class TemposCurtos
{
public:
    TemposCurtos() : salvos_(TrocaPrisma::TemposPadrao()) { TrocaPrisma::TemposPadrao() = {100, 5, 5000}; }
    ~TemposCurtos() { TrocaPrisma::TemposPadrao() = salvos_; }
    TemposCurtos(const TemposCurtos&) = delete;
    TemposCurtos& operator=(const TemposCurtos&) = delete;

private:
    TrocaPrisma::Tempos salvos_;
};
