#pragma once

#include <QString>

// The address and port of the serial-to-Ethernet converter the operator chose.
struct EnderecoConversor
{
    QString ip;
    int porta = 0;
};
