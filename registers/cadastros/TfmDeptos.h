#pragma once

#include "core/ui/base/T_FPai.h"

class QListWidget;
class QPushButton;
class QuadroColetores;
class TdmDados;

// The departments of the current company and the clocks of each, on the data
// module's department dataset. The clock buttons act on a saved department only.
class TfmDeptos : public T_FPai
{
    Q_OBJECT

public:
    explicit TfmDeptos(TdmDados& dados, QWidget* pai = nullptr);

    void ActIncluirExecute() override;

    QLineEdit* edDescricao;
    QLineEdit* edCodigo;
    QuadroColetores* quadroColetores; // "Coletores do departamento"
    QListWidget* lbColetores;
    QPushButton* btAdicionar;
    QPushButton* btRemover;
    QPushButton* btAdicionarTodos;
    QPushButton* btRemoverTodos;

private:
    // The saved department's id; 0 while none is.
    int idDepto() const;
};
