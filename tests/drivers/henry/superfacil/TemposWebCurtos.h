#pragma once

#include "drivers/henry/superfacil/WebSuperfacil.h"

// Shortens the web reads created while it lives: 2 s to connect, a pause of 300 ms.
class TemposWebCurtos
{
public:
    TemposWebCurtos() : salvos_(Superfacil::LeituraWebREP::TemposPadrao())
    {
        Superfacil::LeituraWebREP::TemposPadrao() = {2000, 300};
    }
    ~TemposWebCurtos() { Superfacil::LeituraWebREP::TemposPadrao() = salvos_; }
    TemposWebCurtos(const TemposWebCurtos&) = delete;
    TemposWebCurtos& operator=(const TemposWebCurtos&) = delete;

private:
    Superfacil::LeituraWebREP::Tempos salvos_;
};
