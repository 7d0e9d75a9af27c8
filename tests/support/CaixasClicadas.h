#pragma once

#include "tests/support/TelaComGerenciador.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Answers the real message boxes as they show, clicking the button the script gives for
// each (another modal window, such as a driver's, passes by); the texts of the boxes in
// order. With `mouseReal` (on the screen of TelaComGerenciador) the click is the X
// server's mouse at the button, which must be the widget under it.
class CaixasClicadas
{
public:
    struct Resposta
    {
        QString texto;
        QMessageBox::StandardButton botao;
    };
    explicit CaixasClicadas(QList<Resposta> roteiro, bool mouseReal = false)
        : roteiro_(std::move(roteiro)), mouseReal_(mouseReal)
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { responde(); });
        timer_.start();
    }
    const QStringList& textos() const { return textos_; }
    qsizetype pendentes() const { return roteiro_.size(); }

private:
    void responde()
    {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caixa || !caixa->isVisible() || caixa == respondida_)
            return;
        respondida_ = caixa;
        textos_ << caixa->text();
        QAbstractButton* botao = nullptr;
        if (roteiro_.isEmpty()) {
            ADD_FAILURE() << "caixa fora do roteiro: " << caixa->text().toStdString();
        } else {
            const Resposta r = roteiro_.takeFirst();
            EXPECT_EQ(caixa->text(), r.texto);
            botao = caixa->button(r.botao);
        }
        if (!botao) { // a box out of the script is closed all the same
            caixa->buttons().constFirst()->click();
            return;
        }
        if (!mouseReal_) {
            QTest::mouseClick(botao, Qt::LeftButton, {}, botao->rect().center());
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(caixa));
        QTest::qWait(500); // the window manager stacks the windows
        const QPoint ponto = botao->mapToGlobal(botao->rect().center());
        const QWidget* sobOMouse = QApplication::widgetAt(ponto);
        EXPECT_EQ(sobOMouse, botao) << "sob o mouse: "
                                    << (sobOMouse ? sobOMouse->window()->objectName().toStdString() : "nada");
        // A click that misses the button leaves the box open: it is closed then.
        QPointer<QAbstractButton> alvo = botao;
        QTimer::singleShot(5000, caixa, [alvo] {
            ADD_FAILURE() << "o clique não chegou à caixa";
            if (alvo)
                alvo->click();
        });
        EXPECT_TRUE(TelaComGerenciador::Clica(ponto));
    }

    QList<Resposta> roteiro_;
    bool mouseReal_;
    QStringList textos_;
    QPointer<QMessageBox> respondida_;
    QTimer timer_;
};
