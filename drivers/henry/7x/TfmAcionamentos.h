#pragma once

#include <QDialog>

class Dataset;
class Kernel7x;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

// One bell entry: its time, duration and days.
class TfmAddAcionamentos : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAddAcionamentos(QWidget* pai = nullptr);

    QLineEdit* edHora;     // "hh:nn"
    QLineEdit* edDuracao;  // seconds
    QCheckBox* cbDias[8];  // Sunday to holiday
    QPushButton* btOK;
    QPushButton* btCancelar;
};

// The bell schedule of every 7X clock (tbsirene): kept here, read from the clock of
// IndiceKernel into the table and sent from it to that clock.
class TfmAcionamentos : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAcionamentos(Kernel7x* kernel, QWidget* pai = nullptr);

    int IndiceKernel = 0;

    Dataset* tbSirene;
    QTableView* DBGrid1;
    QAction* actEnviar;
    QAction* actReceber;
    QAction* actAdicionar;
    QAction* ActSair;
    QMenu* PopupMenu1;
    QAction* Excluir1;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaTela();
    void actEnviarExecute();
    void actReceberExecute();
    void actAdicionarExecute();
    void DBGrid1DblClick();
    void Excluir1Click();
    // Shows the entry dialog; on OK stores its values in the current row, appended
    // first when `nova`.
    void editaEntrada(TfmAddAcionamentos& dialogo, bool nova);
    // True when the grid's current row is an entry with a time.
    bool temEntrada() const;

    Kernel7x* kernel_;
};
