#pragma once

#include "core/ui/SoEntradaDe.h"

#include <QEventLoop>

// A wait in a local event loop for the outcome of an exchange: socket and timer events
// run meanwhile (user input does not, but for the one control that may end the wait),
// and the first outcome reported ends the wait. `Fim` is an enum whose value Nenhum
// means "no outcome yet".
template <class Fim> class EsperaLocal
{
public:
    // Returns at once when an outcome is already there. User input reaches only
    // `aceitaEntrada` (and its children) while the wait runs; with none, nothing.
    Fim aguarda(QWidget* aceitaEntrada = nullptr)
    {
        if (fim_ != Fim::Nenhum)
            return fim_;
        QEventLoop laco;
        laco_ = &laco;
        if (aceitaEntrada) {
            const SoEntradaDe filtro(*aceitaEntrada);
            laco.exec();
        } else {
            laco.exec(QEventLoop::ExcludeUserInputEvents);
        }
        laco_ = nullptr;
        return fim_;
    }
    // Later outcomes are ignored until reinicia().
    void termina(Fim fim)
    {
        if (fim_ != Fim::Nenhum)
            return;
        fim_ = fim;
        if (laco_)
            laco_->quit();
    }
    void reinicia() { fim_ = Fim::Nenhum; }
    bool terminou() const { return fim_ != Fim::Nenhum; }
    bool aguardando() const { return laco_ != nullptr; }

private:
    QEventLoop* laco_ = nullptr;
    Fim fim_ = Fim::Nenhum;
};
