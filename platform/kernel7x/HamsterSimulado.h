#pragma once

#include "platform/kernel7x/Hamster.h"

// Conversion into the 7X form of the simulated component: the template's bytes are kept
// as they are behind the owner header.
class HamsterSimulado final : public Hamster
{
public:
    bool ConverteDigital(const QByteArray& digital, const QString& matricula,
                         QByteArray& convertida) override;
};
