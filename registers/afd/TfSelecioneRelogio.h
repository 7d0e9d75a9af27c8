#pragma once

#include <QDialog>
#include <QList>

class QRadioButton;

// Asks the model of a clock an imported AFD file names and the database does not know.
class TfSelecioneRelogio : public QDialog
{
    Q_OBJECT
public:
    explicit TfSelecioneRelogio(QWidget* pai = nullptr);

    // The tipoequipamento code of the chosen button.
    QString Modelo() const;

private:
    QList<QRadioButton*> botoes_;
};
