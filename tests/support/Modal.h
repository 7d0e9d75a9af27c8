#pragma once

#include <QWidget>

#include <functional>

// Acts on a window while it runs modally: once a new modal widget is active (one
// that was not active at the call), `acao` runs on it from the event loop. Fails
// the test when none appears within `limiteMs`.
void aoAbrirModal(std::function<void(QWidget*)> acao, int limiteMs = 5000);

template <class Janela> void aoAbrirModal(std::function<void(Janela*)> acao, int limiteMs = 5000)
{
    aoAbrirModal(
        [acao](QWidget* w) {
            auto* janela = qobject_cast<Janela*>(w);
            if (!janela)
                throw std::runtime_error(std::string("modal window is a ") + w->metaObject()->className());
            acao(janela);
        },
        limiteMs);
}
