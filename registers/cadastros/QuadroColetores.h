#pragma once

#include "registers/cadastros/ColetoresVinculados.h"

#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TdmDados;

// The clock list of a master row (a department, a clock group, an export schedule)
// with its buttons. The buttons are enabled only while a saved master row is set;
// until then lbAviso asks for the row to be saved.
class QuadroColetores : public QWidget
{
    Q_OBJECT

public:
    // Questions asked before "Adicionar todos" and "Remover todos" (empty: none is
    // asked); without `comTodos` those two buttons do not exist.
    struct Opcoes
    {
        bool comTodos = true;
        QString perguntaAdicionarTodos;
        QString perguntaRemoverTodos;
    };
    // Runs a database step for the window, shows its error; false when it failed.
    using Executor = std::function<bool(const std::function<void()>&)>;

    QuadroColetores(ColetoresVinculados coletores, TdmDados& dados, Executor executar, Opcoes opcoes,
                    QWidget* pai = nullptr);

    // The saved master row's id; 0 while there is none.
    void setMestre(int idMestre);
    int mestre() const { return idMestre_; }

    QListWidget* lbColetores;
    QPushButton* btAdicionar;
    QPushButton* btRemover;
    QPushButton* btAdicionarTodos = nullptr;
    QPushButton* btRemoverTodos = nullptr;
    QLabel* lbAviso;

private:
    void atualiza();
    void adiciona();
    void remove();
    void todos(const QString& pergunta,
               void (ColetoresVinculados::*acao)(QSqlDatabase, int, const SessaoLista&) const);

    ColetoresVinculados coletores_;
    TdmDados& dados_;
    Executor executar_;
    Opcoes opcoes_;
    int idMestre_ = 0;
};
