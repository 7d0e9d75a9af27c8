#pragma once

#include "drivers/henry/hexa/SessaoHexa.h"
#include "drivers/henry/prisma/TrocaPrisma.h"

#include <utility>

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

// The same for the Hexa-family sessions: 300 ms per reply, five sends.
class TemposCurtosHexa
{
public:
    TemposCurtosHexa() : salvos_(std::exchange(SessaoHexa::TemposPadrao(), {300, 5, 2000, 1000, 0})) {}
    ~TemposCurtosHexa() { SessaoHexa::TemposPadrao() = salvos_; }
    TemposCurtosHexa(const TemposCurtosHexa&) = delete;
    TemposCurtosHexa& operator=(const TemposCurtosHexa&) = delete;

private:
    SessaoHexa::Tempos salvos_;
};
