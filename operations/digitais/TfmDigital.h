#pragma once

#include "operations/digitais/Digitais7X.h"
#include "operations/digitais/ListaDigitaisVisao.h"

#include <QDialog>

class Hamster;
class Kernel7x;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTreeWidget;

// "Digitais" for the 7X clocks (and the models no other template window serves): the
// stored templates of the employees present in the clock on which dmDados->tbColetor
// stands, sent to the ticked clocks of "Equipamentos" through the main window's Kernel
// component and the window's own Hamster; what the clock holds, read into the database
// or deleted. "&Enviar" is offered for 7X clocks only; a clock without a Kernel device
// cannot be ticked. While a send or read runs the tabs stay, "Fechar" and the actions do
// nothing.
class TfmDigital : public QDialog
{
    Q_OBJECT
public:
    // `relogios`: the main window's clock list, in order.
    TfmDigital(Kernel7x& kernel, QList<RelogioDigital7X> relogios, QWidget* pai = nullptr);
    ~TfmDigital() override;

    int IndiceKernel = -1;
    int IndiceRelogio = -1; // row of the main list whose clock starts ticked
    int IdEmpresa = 0;
    bool Processando() const { return processando_; }

    void MontaRelogios();
    void MontaDigitaisBanco();
    void MontaDigitaisEquipamento();

    QTabWidget* PageControl1;
    QTreeWidget* lvEquip;
    QTreeWidget* lvDigitaisBanco;
    QTreeWidget* lvDigitaisEquipamento;
    QLabel* Label2;
    QLabel* Label3;
    QProgressBar* ProgressBar1;
    QAction* actEnviar;
    QAction* actReceber;
    QAction* actExcluir;
    QAction* actFechar;
    QMenu* pmBanco;
    QMenu* pmEquipamento;

protected:
    void showEvent(QShowEvent* evento) override;
    void reject() override;

private:
    void montaTela();
    void PageControl1Change();
    void actEnviarExecute();
    void actReceberExecute();
    void actExcluirExecute();
    void processando(bool valor);
    bool modelo7X() const;
    // The clock "Digitais no Equipamento" lists: the one of IndiceKernel.
    int idColetorDaLista() const;

    QString modelo_;
    RelogioDigitais relogio_;
    QList<RelogioDigital7X> relogios_;
    std::unique_ptr<Hamster> Hamster1;
    Digitais7X digitais_;
    std::unique_ptr<ListaDigitaisVisao> visaoBanco_;
    std::unique_ptr<ListaDigitaisVisao> visaoEquipamento_;
    QList<LinhaDigital> banco_;
    QList<LinhaDigital> equipamento_;
    bool processando_ = false;
    bool mostrada_ = false;
};
