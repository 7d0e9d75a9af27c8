#pragma once

#include "core/ui/base/T_FPai.h"

class QRadioButton;
class TdmDados;

// The companies, on the data module's company dataset; an operator who may not work
// with every company finds only his own.
class TfmEmpresa : public T_FPai
{
    Q_OBJECT

public:
    explicit TfmEmpresa(TdmDados& dados, QWidget* pai = nullptr);

    void ActIncluirExecute() override;
    void ActGravarExecute() override;

    QLineEdit* edRazaoSocial;
    QLineEdit* edCpfCnpj;
    QLineEdit* edCei;
    QLineEdit* edLocalTrabalho;
    QRadioButton* rbFisica;   // "Tipo pessoa" F
    QRadioButton* rbJuridica; // "Tipo pessoa" J
    QLineEdit* edCodigo;
};
