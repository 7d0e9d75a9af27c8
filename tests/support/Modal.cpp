/*
 * Polls every 5 ms for a modal window other than the one active at the call, then runs the action
 * on it from inside that window's own event loop. The call returns at once, so it must come before
 * the code that opens the window.
 */
#include "tests/support/Modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

void aoAbrirModal(std::function<void(QWidget*)> acao, int limiteMs)
{
    QPointer<QWidget> anterior = QApplication::activeModalWidget();
    auto* timer = new QTimer(qApp);
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, anterior, relogio, acao, limiteMs]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != anterior && modal->isVisible()) {
            // Stopped before the action runs: an action that spins the event loop would otherwise
            // let the timer fire again and act twice on the same window.
            timer->stop();
            timer->deleteLater();
            // The action may close and delete the window; the guarded pointer then reads null.
            QPointer<QWidget> janela = modal;
            bool falhou = false;
            try {
                acao(modal);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "acting on the modal window: " << e.what();
                falhou = true;
            }
            // An action that threw or stopped at a fatal assertion leaves the window open:
            // closed here, the test ends instead of waiting for ctest's time limit.
            if (janela && janela->isVisible() && (falhou || ::testing::Test::HasFatalFailure()))
                janela->close();
            return;
        }
        if (relogio->elapsed() > limiteMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window appeared within " << limiteMs << " ms";
        }
    });
    timer->start();
}
