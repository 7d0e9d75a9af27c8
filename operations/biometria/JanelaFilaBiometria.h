#pragma once

#include "operations/biometria/FilaBiometria.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

// The window of a biometric work queue of one clock: the employees of the clock on the
// left ("Colaboradores incluídos no rep"), those queued on the right, the moves between
// them. Both queue windows are this one over their queue.
class JanelaFilaBiometria : public QDialog
{
    Q_OBJECT
public:
    ~JanelaFilaBiometria() override;

    QLabel* Label8;
    QLineEdit* edPesquisaFila;
    QLineEdit* edPesquisaFora;
    QTreeWidget* gdFila;
    QTreeWidget* gdFora;
    QPushButton* btAdicionar;
    QPushButton* btAdicionarTodos;
    QPushButton* btRemover;
    QPushButton* btRemoverTodos;
    QPushButton* btFechar;

    // Reopens both lists with the current search texts.
    void AtualizaListas();

protected:
    JanelaFilaBiometria(std::unique_ptr<FilaBiometria> fila, int atrasoFilaMs, int atrasoForaMs, QWidget* pai);
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaTela(int atrasoFilaMs, int atrasoForaMs);
    void atualiza(bool daFila);
    // Moves the current row of one list to the other one.
    void move(bool paraFila);
    void todos(bool paraFila);
    void localiza(bool naFila, const ColaboradorFila& colaborador);

    std::unique_ptr<FilaBiometria> fila_;
    QList<ColaboradorFila> linhasFila_;
    QList<ColaboradorFila> linhasFora_;
};

// "Recebimento de biometrias (REP)" ("RECOLHER") and "Envio de biometrias" ("ENVIAR"):
// tbcolabrep.acaobiometria of the clock.
class TfColaboradorBiometria : public JanelaFilaBiometria
{
    Q_OBJECT
public:
    TfColaboradorBiometria(int idColetor, const QString& modoBiometria, QWidget* pai = nullptr);
    const int IdColetor;
    const QString ModoBiometria;
};

// "Recebimento de biometrias (ACESSO)": tbcolabcoletor.receberbiometria of the clock.
class TfColabColetorBiometria : public JanelaFilaBiometria
{
    Q_OBJECT
public:
    explicit TfColabColetorBiometria(int idColetor, QWidget* pai = nullptr);
    const int IdColetor;
};
