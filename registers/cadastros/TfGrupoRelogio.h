#pragma once

#include "core/ui/base/T_FPai.h"

class QListWidget;
class QPushButton;
class QuadroColetores;
class TdmDados;

// The clock groups and the clocks of each, on the data module's group dataset. A new
// group is reopened once saved, so that clocks can be added at once. The search runs
// from the toolbar only.
class TfGrupoRelogio : public T_FPai
{
    Q_OBJECT

public:
    explicit TfGrupoRelogio(TdmDados& dados, QWidget* pai = nullptr);

    void ActIncluirExecute() override;
    void ActGravarExecute() override;

    QLineEdit* edDescricao;
    QuadroColetores* quadroColetores; // "Relógios"

private:
    // The saved group's id; 0 while none is.
    int idGrupo() const;
};
