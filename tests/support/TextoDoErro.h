#pragma once

#include "core/util/Erros.h"

#include <QString>

#include <functional>

// The text of the ErroSistema that `passo` throws; empty when it throws none.
inline QString TextoDoErro(const std::function<void()>& passo)
{
    try {
        passo();
    } catch (const ErroSistema& e) {
        return e.mensagem();
    }
    return {};
}
