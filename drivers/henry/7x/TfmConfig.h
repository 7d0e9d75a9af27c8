#pragma once

#include "drivers/henry/7x/Escolhas7x.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class Dataset;
class Kernel7x;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTimer;

// The settings dialog of the 7X clock on which dmDados->tbColetor stands (IndiceKernel
// its device): checks the link, reads the clock's settings into the row and sends
// them back, writes and reads a settings file, and reads and sends the employer.
class TfmConfig : public QDialog
{
    Q_OBJECT
public:
    // `defineProgresso` hands ProgressBar1 to the main window for the Kernel's progress
    // (nullptr when the dialog closes); `mostraRegistros` sets the main window's count
    // of punches.
    TfmConfig(Kernel7x* kernel, std::function<void(QProgressBar*)> defineProgresso = {},
              std::function<void(const QString&)> mostraRegistros = {}, QWidget* pai = nullptr);

    int IndiceKernel = 0;

    QTabWidget* PageControl1;
    QWidget* tsComunicacao;
    QWidget* tsPerifericos;
    QWidget* tsAcesso;
    QWidget* tsAvancado;
    QWidget* tsBiometria;
    QWidget* tsEmpregador;
    QLabel* lbTitulo;
    QLabel* lbPlaca;
    QLabel* lbFirmware;
    QLabel* lbComunicacao;
    QLabel* lbTipo;
    QGroupBox* gbMensagem;
    QSlider* TrackBar1; // securitylevel
    QSlider* TrackBar2; // fastmode
    QSlider* TrackBar3; // imagequality
    QSlider* TrackBar4; // sensitivity
    QPushButton* Button5; // "Padrão"
    QLabel* lbTipoPessoa;
    QLabel* lbRazaoSocial;
    QLabel* lbCNPJ;
    QLabel* lbCEI;
    Dataset* qyEmpresa;
    QTableView* DBGrid1;
    QStatusBar* StatusBar1;
    QProgressBar* ProgressBar1;
    QAction* actEnviar;
    QAction* actReceber;
    QAction* actExportar;
    QAction* actImportar;
    QTimer* Timer1;

    // The data-aware control of a tbcoletor column (a combo box, check box or edit).
    QWidget* controle(const QString& coluna) const;
    QString status() const;

public Q_SLOTS:
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    // A control bound to a column, and how it shows the column's text.
    struct Vinculo
    {
        QString coluna;
        QWidget* controle;
        std::function<void(const QString&)> mostra;
    };

    void montaTela();
    QWidget* montaComunicacao();
    QWidget* montaPerifericos();
    QWidget* montaAcesso();
    QWidget* montaAvancado();
    QWidget* montaBiometria();
    QWidget* montaEmpregador();
    QComboBox* combo(const QString& coluna, const Escolhas7x::Lista& escolhas, QWidget* pai);
    QCheckBox* caixa(const QString& coluna, const QString& texto, QWidget* pai);
    QLineEdit* edit(const QString& coluna, QWidget* pai);
    QSlider* barra(const QString& coluna, int minimo, int maximo, QWidget* pai);

    void FormShow();
    void Timer1Timer();
    void actEnviarExecute();
    void actReceberExecute();
    void actExportarExecute();
    void actImportarExecute();
    void Button5Click();
    void MostraDadosEquipamento();
    void HabilitaPorPlaca();
    void PesquisaEmpregador();
    void PreencheEmpregador();
    void EnviaEmpregador();
    void LeBiometria();

    // The controls show the row.
    void carrega();
    // Stores a column typed in a control: the row goes into edit state.
    void grava(const QString& coluna, const QString& valor);
    void gravaColunas(const QHash<QString, QString>& colunas);
    void posta();
    void contaRegistros();
    void mensagem(const QString& texto);
    void mostraAbas(bool biometria);
    bool empregadorAtivo() const;
    QString coluna(const QString& nome) const;

    Kernel7x* kernel_;
    std::function<void(QProgressBar*)> defineProgresso_;
    std::function<void(const QString&)> mostraRegistros_;
    Dataset* tbColetor_;
    QList<Vinculo> vinculos_;
    QList<QWidget*> porPlaca_; // enabled only when the board is not 3
    QList<QLabel*> valoresBarras_;
    bool carregando_ = false;
};
