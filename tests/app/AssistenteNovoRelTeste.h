#pragma once

#include "operations/relogios/TfmNovoRel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QPushButton>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

// The new-clock wizard driven as an operator does: clicks on its buttons, keys in its boxes.
namespace AssistenteNovoRelTeste {

// Radio buttons and check boxes are clicked on their indicator.
inline void clica(QAbstractButton* botao)
{
    const bool indicador = qobject_cast<QRadioButton*>(botao) || qobject_cast<QCheckBox*>(botao);
    QTest::mouseClick(botao, Qt::LeftButton, {},
                      indicador ? QPoint(8, botao->height() / 2) : botao->rect().center());
}

// Replaces the box's text by typing.
inline void digita(QLineEdit* caixa, const QString& texto)
{
    QTest::mouseClick(caixa, Qt::LeftButton, {}, caixa->rect().center());
    QTest::keyClick(caixa, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(caixa, Qt::Key_Delete);
    QTest::keyClicks(caixa, texto);
}

inline QToolButton* botaoModelo(const TfmNovoRel& janela, const QString& legenda)
{
    for (QToolButton* b : janela.BotoesModelo)
        if (b->text() == legenda)
            return b;
    return nullptr;
}

// From the welcome page: "Avançar", the model button, "Avançar".
inline void escolheModelo(TfmNovoRel& janela, const QString& legenda)
{
    clica(janela.btAvancar);
    clica(botaoModelo(janela, legenda));
    clica(janela.btAvancar);
}

} // namespace AssistenteNovoRelTeste
