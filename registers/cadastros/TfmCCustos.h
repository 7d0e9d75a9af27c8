#pragma once

#include "core/ui/base/T_FPai.h"

class TdmDados;

// The cost centres of the current company, on the data module's cost-centre dataset.
class TfmCCustos : public T_FPai
{
    Q_OBJECT

public:
    explicit TfmCCustos(TdmDados& dados, QWidget* pai = nullptr);

    void ActIncluirExecute() override;

    QLineEdit* edDescricao;
};
