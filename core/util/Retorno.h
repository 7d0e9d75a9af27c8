#pragma once

#include <QString>

// The outcome an exchange or a window hands to its caller: a result code (0 success;
// the clock's own code, or -1 for a local failure) and the text that says why.
struct Retorno
{
    int codigo = 0;
    QString texto;

    bool sucesso() const { return codigo == 0; }
};
