#pragma once

#include "core/ui/base/T_FPai.h"

class QComboBox;
class TdmDados;

// Units and the store schedule each follows, on the data module's unit dataset.
class TfmUnidades : public T_FPai
{
    Q_OBJECT

public:
    explicit TfmUnidades(TdmDados& dados, QWidget* pai = nullptr);

    void ActIncluirExecute() override;

    QLineEdit* edDescricao;
    QComboBox* cbEscala; // the schedules by description; item data: idescala
};
