#pragma once

#include <QWidget>

class QLabel;

// The start-up picture: a borderless, slightly transparent 499 x 350 window centred
// on the screen, with the program version (or a step of the start-up) in white. A
// click on the picture closes it.
class TFmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit TFmSplash(QWidget* pai = nullptr);

    void setTexto(const QString& texto);
    QString texto() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QLabel* Image1;
    QLabel* Label1;
};
