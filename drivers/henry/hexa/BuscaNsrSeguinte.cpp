/*
 * Answers each missing or found NSR from one shared search origin, where zero means that no search
 * runs.
 */
#include "drivers/henry/hexa/BuscaNsrSeguinte.h"

#include <QtGlobal>

#include <utility>

BuscaNsrSeguinte::Passo BuscaNsrSeguinte::semRegistro(int nsr)
{
    if (nsr < encontrado_)
        return {Passo::Pulado, nsr};
    if (origem_ == 0)
        origem_ = sonda_ = nsr;
    if (sonda_ >= ultimo_)
        return {Passo::Esgotado, std::exchange(origem_, 0)};
    // With origin 10 and last NSR 20 the probes are 11, 12, 14, 18 and 20.
    const qint64 passo = sonda_ == origem_ ? 1 : 2 * (qint64(sonda_) - origem_);
    sonda_ = static_cast<int>(qMin<qint64>(origem_ + passo, ultimo_));
    return {Passo::Sonda, sonda_};
}

std::optional<int> BuscaNsrSeguinte::comRegistro(int nsr)
{
    encontrado_ = qMax(encontrado_, nsr);
    if (origem_ == 0)
        return std::nullopt;
    return std::exchange(origem_, 0);
}
