#pragma once

#include "core/ui/base/T_FPai.h"

class QPushButton;
class TdmDados;

// "Grupos de usuários": a user group's name and its menu permission flags, on the
// data module's group dataset. "Marcar todos" and "Desmarcar todos" set every flag
// while the group is being inserted or edited.
class TfmGrupoUsuario : public T_FPai
{
    Q_OBJECT

public:
    explicit TfmGrupoUsuario(TdmDados& dados, QWidget* pai = nullptr);

    void ActIncluirExecute() override;

private:
    void marcaTodos(const QString& valor);

    QLineEdit* edDescricao;
    QPushButton* btMarcarTodos;
    QPushButton* btDesmarcarTodos;
};
