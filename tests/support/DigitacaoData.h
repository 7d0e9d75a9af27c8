#pragma once

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>

// Digits typed over a date or time field as an operator does: a click just before the
// character `posicao` of its text, then the keys.
inline void DigitaSobre(QDateTimeEdit* campo, int posicao, const QString& digitos)
{
    auto* texto = campo->findChild<QLineEdit*>();
    const int x = texto->fontMetrics().horizontalAdvance(texto->text().left(posicao));
    QTest::mouseClick(texto, Qt::LeftButton, {},
                      QPoint(texto->contentsRect().left() + x + 4, texto->height() / 2));
    QTest::keyClicks(campo, digitos);
}
