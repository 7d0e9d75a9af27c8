#pragma once

#include "core/ui/base/T_FPai.h"
#include "registers/cadastros/ColetoresVinculados.h"

class QListWidget;
class QPushButton;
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
    QListWidget* lbColetores; // "Coletores do departamento"
    QPushButton* btAdicionar;
    QPushButton* btRemover;
    QPushButton* btAdicionarTodos;
    QPushButton* btRemoverTodos;

private:
    // The saved department's id; 0 while none is.
    int idDepto() const;
    void atualizaColetores();
    void adicionaColetor();
    // Runs `acao` on the saved department after the operator says yes to `pergunta`.
    void confirmaEExecuta(const QString& pergunta, void (ColetoresVinculados::*acao)(QSqlDatabase, int,
                                                                                     const SessaoLista&) const);

    TdmDados& dados_;
    ColetoresVinculados coletores_;
};
