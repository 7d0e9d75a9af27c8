#pragma once

#include "operations/digitais/ListaDigitaisVisao.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTimer;
class QTreeWidget;

// "Digitais": the templates of the clock on which dmDados->tbColetor stands, for the
// models of the Prisma line, the Hexa family, Top Data and iDClass. The "Banco de dados"
// tab lists the stored templates of the employees present in the clock, the device tab
// what the clock holds (the company's employees for "CLASS"); the transfers are those of
// TransferenciaDigitais for the clock's model.
class TfmDigitalPrisma : public QDialog
{
    Q_OBJECT
public:
    // `idEmpresa`: the company chosen at start, listed on the device tab of a "CLASS" clock.
    explicit TfmDigitalPrisma(int idEmpresa, QWidget* pai = nullptr);
    ~TfmDigitalPrisma() override;

    // The transfers of the clock's model (tests shorten its pause).
    TransferenciaDigitais& transferencia() { return *transferencia_; }

    void MontaDigitaisBanco();
    void MontaDigitaisEquipamento();

    QTabWidget* PageControl1;
    QTreeWidget* lvDigitaisBanco;
    QTreeWidget* lvDigitaisEquipamento;
    QLabel* Label2;
    QLabel* Label3;
    QProgressBar* ProgressBar1;
    QLineEdit* EdPesquisa1;
    QLineEdit* EdPesquisa2;
    QTimer* TimerPesquisa1;
    QTimer* TimerPesquisa2;
    QAction* actEnviar;
    QAction* actReceber;
    QAction* actExcluir;
    QAction* actFechar;
    QMenu* pmBanco;
    QMenu* pmEquipamento;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void montaTela();
    void PageControl1Change();
    void actEnviarExecute();
    void actReceberExecute();
    void actExcluirExecute();
    // Runs an action of the transfers, showing a database error.
    void executa(const std::function<void()>& acao);

    RelogioDigitais relogio_;
    std::unique_ptr<ListaDigitaisVisao> visaoBanco_;
    std::unique_ptr<ListaDigitaisVisao> visaoEquipamento_;
    std::unique_ptr<TransferenciaDigitais> transferencia_;
    QList<LinhaDigital> banco_;
    QList<LinhaDigital> equipamento_;
    bool mostrada_ = false;
};
