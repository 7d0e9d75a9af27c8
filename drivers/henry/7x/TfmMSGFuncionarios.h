#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The employees of the specific message IdMensagem: every employee, ticked when its
// tbmsgfuncs row for the message is active; a tick is stored at once ("S" or "N") for
// the row's employee (its key is the item's Qt::UserRole data of column 0).
class TfmMSGFuncionarios : public QDialog
{
    Q_OBJECT
public:
    explicit TfmMSGFuncionarios(QWidget* pai = nullptr);

    int IdMensagem = 0;

    // Fills the list; errors are thrown (ErroBanco).
    void CarregaLista();

    QTreeWidget* ListView1;
    QPushButton* btFechar;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void marca(QTreeWidgetItem* item);

    bool carregando_ = false;
};
