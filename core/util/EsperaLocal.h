#pragma once

#include <QEventLoop>

// A wait in a local event loop for the outcome of an exchange: socket and timer events
// run meanwhile (user input only when asked), and the first outcome reported ends the wait.
// `Fim` is an enum whose value Nenhum means "no outcome yet".
template <class Fim> class EsperaLocal
{
public:
    // Returns at once when an outcome is already there. `comEntrada`: user input runs too
    // (a modal window's own buttons; the modality keeps it from every other window).
    Fim aguarda(bool comEntrada = false)
    {
        if (fim_ != Fim::Nenhum)
            return fim_;
        QEventLoop laco;
        laco_ = &laco;
        laco.exec(comEntrada ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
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
