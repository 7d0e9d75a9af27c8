#pragma once

#include "core/ui/base/T_FPai.h"

class QPushButton;
class TdmDados;

// Dated holidays, on the data module's holiday dataset, and the national holidays of
// a year added at once.
class TfFeriados : public T_FPai
{
    Q_OBJECT

public:
    explicit TfFeriados(TdmDados& dados, QWidget* pai = nullptr);

    void ActIncluirExecute() override;
    void ActGravarExecute() override;

    QLineEdit* edDia; // dd/mm/yyyy
    QLineEdit* edDescricao;
    QPushButton* btGerar; // "Gerar feriados nacionais"

private:
    void geraFeriados();

    TdmDados& dados_;
};
