#pragma once

#include "core/ui/base/T_FPai.h"

class QListWidget;
class QPushButton;
class QuadroColetores;
class TdmDados;

// "Agendamento de exportação": an export schedule's description, time, folder and
// weekdays, on the data module's schedule dataset, and the clocks it exports. The
// clock buttons act on a saved schedule only; the folder button while editing.
class TfAgendaExporta : public T_FPai
{
    Q_OBJECT

public:
    explicit TfAgendaExporta(TdmDados& dados, QWidget* pai = nullptr);

    void ActIncluirExecute() override;

    QLineEdit* edDescricao;
    QLineEdit* edHora;
    QLineEdit* edSalvarEm;
    QPushButton* btPasta;
    QuadroColetores* quadroColetores; // "Coletores a exportar"
    QListWidget* lbColetores;
    QPushButton* btAdicionar;
    QPushButton* btRemover;
    QPushButton* btAdicionarTodos;
    QPushButton* btRemoverTodos;

private:
    // The saved schedule's id; 0 while none is.
    int idAgenda() const;
    void escolhePasta();
};
