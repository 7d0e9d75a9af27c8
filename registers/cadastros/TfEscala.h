#pragma once

#include "core/ui/base/T_FPai.h"

#include <QList>

class QCheckBox;
class QPushButton;
class TdmDados;

// Store opening-hours schedules, on the data module's schedule dataset: for each day
// of the week and for holidays whether the store opens and from when to when.
class TfEscala : public T_FPai
{
    Q_OBJECT

public:
    explicit TfEscala(TdmDados& dados, QWidget* pai = nullptr);

    void ActIncluirExecute() override;

    struct Dia
    {
        QCheckBox* aberto;
        QLineEdit* inicio;
        QLineEdit* fim;
    };

    QLineEdit* edDescricao;
    QList<Dia> dias;     // Domingo to Sábado, then Feriado
    QLineEdit* edInicio; // "Projeção"
    QLineEdit* edFim;
    QPushButton* btProjetar;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // The projection's times go to every ticked day.
    void projeta();

    QList<QLineEdit*> horas_; // the time fields in typing order
};
