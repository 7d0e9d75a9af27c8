#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class Kernel7x;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class TfmAddMsgEspecificas;

// The specific messages (tbmsgespecificas) with their employees (tbmsgfuncs): kept
// through the add dialog, ticked for sending (stored at once) and sent, the ticked ones
// queued and then one send, to the 7X clock IndiceKernel.
class TfmMsgEspecificas : public QDialog
{
    Q_OBJECT
public:
    explicit TfmMsgEspecificas(Kernel7x* kernel, QWidget* pai = nullptr);

    int IndiceKernel = 0;
    // The time the add dialog's samples show; the computer's unless set.
    void defineRelogio(std::function<QDateTime()> agora) { agora_ = std::move(agora); }

    // Fills the list; errors are thrown (ErroBanco).
    void CarregaLista();

    QTreeWidget* ListView1;
    QAction* actNovo;
    QAction* actExcluir;
    QAction* actAlterar;
    QAction* actColaboradores;
    QAction* actEnviar;
    QAction* actFechar;

private:
    std::optional<int> selecionada() const;
    void marca(QTreeWidgetItem* item);
    // Stores the dialog's message in the row `id`, a new row when there is none.
    void grava(const TfmAddMsgEspecificas& dialogo, std::optional<int> id);
    void actNovoExecute();
    void actAlterarExecute();
    void actExcluirExecute();
    void actColaboradoresExecute();
    void actEnviarExecute();
    void protegido(const std::function<void()>& acao);

    Kernel7x* kernel_;
    std::function<QDateTime()> agora_;
    bool carregando_ = false;
};
