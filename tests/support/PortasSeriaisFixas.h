#pragma once

#include "platform/serial/PortasSeriais.h"

// A computer whose serial devices are the ones given.
class PortasSeriaisFixas : public FontePortasSeriais
{
public:
    explicit PortasSeriaisFixas(QStringList dispositivos) : dispositivos_(std::move(dispositivos)) {}
    QStringList dispositivos() const override { return dispositivos_; }

private:
    QStringList dispositivos_;
};
