#pragma once

#include "core/ui/pesquisa/AbrePesquisa.h"

#include <QWidget>

#include <functional>
#include <optional>

class Dataset;
class FonteDados;
class QAction;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolBar;

// The frame of every register window: edits one record of a dataset through the
// actions Localizar (F3), Incluir, Excluir, Gravar, Cancelar, Fechar and Alterar,
// whose enabled state follows the dataset's state; confirms deletions and unsaved
// changes; reports opening, saving, deleting and closing to the audit hook. The
// window frees itself when closed. Descendants set Label1's text, lay out their
// fields on corpo(), bind them through DtsPadrao and say how to find a record.
class T_FPai : public QWidget
{
    Q_OBJECT

public:
    // The data module's audit hook: the form's name (Label1) and a message.
    using GravaLogSistema = std::function<void(const QString& formulario, const QString& mensagem)>;
    // Process-wide; an empty hook does nothing.
    static void definirGravaLogSistema(GravaLogSistema gravador);

    // The search of the register's table, the element of its result that holds the
    // key, and the dataset parameter the key goes to.
    struct Localizacao
    {
        ArgumentosPesquisa pesquisa;
        int indiceChave = 0;
        QString parametroChave;
    };

    // Shows the window application-modal and returns when it has freed itself.
    static void ExecutaModal(T_FPai* janela);

    // The dataset is not owned; it must outlive the window.
    explicit T_FPai(Dataset& dataset, QWidget* pai = nullptr);

    Dataset& dataset() const { return dataset_; }
    // Text of status bar panel 0 to 3.
    QString textoPainel(int painel) const;

    // Action handlers; a descendant that extends one calls the inherited one first.
    virtual void ActIncluirExecute();
    virtual void ActAlterarExecute();
    virtual void ActExcluirExecute();
    virtual void ActGravarExecute();
    virtual void ActCancelarExecute();
    virtual void ActSairExecute();
    // Opens the search (with `textoInicial` in its box) and, when a row comes back,
    // reopens the dataset on its key. Does nothing without a Localizacao.
    virtual void Localizar(const QString& textoInicial);

protected:
    void setLocalizacao(const Localizacao& localizacao) { localizacao_ = localizacao; }
    QWidget* corpo() const { return corpo_; }
    // Runs a dataset step; an error is shown, an aborted step stays quiet. False
    // when the step did not complete.
    bool executar(const std::function<void()>& passo);
    // The record is being edited or inserted.
    bool emEdicao() const;

    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

    FonteDados* DtsPadrao;
    QLabel* Label1;
    QLineEdit* edPesquisa;
    QToolBar* ToolBar1;
    QStatusBar* StatusBar1;
    QAction* ActLocalizar;
    QAction* ActIncluir;
    QAction* ActExcluir;
    QAction* ActGravar;
    QAction* ActCancelar;
    QAction* ActSair;
    QAction* ActAlterar;

private:
    QAction* novaAcao(const char* nome, const QString& texto, const QString& dica);
    void montarTela();
    void atualizarAcoes();
    void registrar(const QString& mensagem) const;

    Dataset& dataset_;
    std::optional<Localizacao> localizacao_;
    QWidget* corpo_ = nullptr;
    QList<QLabel*> paineis_;
    bool mostrado_ = false;
};
