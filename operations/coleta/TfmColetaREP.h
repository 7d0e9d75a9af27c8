#pragma once

#include "core/ui/ProgressoLimitado.h"
#include "drivers/afd/ColetaAFD.h"

#include <QDialog>

#include <functional>

class Dataset;
struct RelogioColeta;
class Kernel7x;
class QAction;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class VerificacaoRH;

// The AFD collection window of the clock on which dmDados->tbColetor stands (IdColetor
// its key, IndiceKernel its 7X device), shown modally by the main window. "&Coletar"
// runs the clock's driver, which stores the new records in tbafd and writes the AFD
// file of Edit1 with the filter of CheckBox1 and edData and the employer of
// qyLocalizaEmpresa (Coleta()). On a 7X clock the Kernel downloads the file itself:
// the collection is logged in tblogcoleta, and once the main window reports the end
// of the download (HabilitaTela) Timer1 closes the log row and keeps a compressed
// copy of the file in tbbackupafd. The window cannot be closed while it collects.
class TfmColetaREP : public QDialog
{
    Q_OBJECT
public:
    // `defineProgresso` hands ProgressBar1 to the main window, which moves it on the
    // Kernel's progress, and takes it back (nullptr) when the window closes.
    explicit TfmColetaREP(Kernel7x* kernel, std::function<void(QProgressBar*)> defineProgresso = {},
                          QWidget* pai = nullptr);
    ~TfmColetaREP() override;

    int IdColetor = 0;
    int IndiceKernel = 0;
    int IdLogColeta = 0; // the tblogcoleta row of the last 7X collection

    // Enables or disables the controls; `iniciaTimer` starts Timer1. Called with
    // (true, the download's result) when the Kernel reports the end of a download.
    void HabilitaTela(bool habilitar, bool iniciaTimer);
    // Appends a tbbackupafd row with the compressed copy of the file; false, logged and
    // not shown, when that fails.
    bool SalvaAFD(const QString& arquivo, int idPermisso);
    // The check of a collected file against the HR product handed in by the main
    // window; false when there is none, the file does not exist or the check did not
    // run. Its errors are thrown.
    bool ImportaAFDTarvelon(const QString& arquivo);
    void defineVerificacaoRH(VerificacaoRH* verificacao) { verificacaoRH_ = verificacao; }
    // The least time between two values ProgressBar1 shows during a collection.
    void defineIntervaloBarra(int ms) { intervaloBarraMs_ = ms; }

    // What the drivers' writers read: the file, the filter and the employer.
    ColetaAFD Coleta() const;

    QLineEdit* Edit1;
    QPushButton* Button1;
    QCheckBox* CheckBox1;
    QLineEdit* edData;
    QProgressBar* ProgressBar1;
    QAction* actColetar;
    QAction* ActSair;
    QTimer* Timer1; // 5000 ms
    Dataset* qyLocalizaEmpresa;

public Q_SLOTS:
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void montaTela();
    void FormShow();
    void Button1Click();
    void actColetarExecute();
    // Takes the file's name for the collection: creates it empty when it does not exist;
    // an existing file is replaced only when the operator says so ("Não" leaves him in
    // Edit1 to change the name, and false).
    bool reservaArquivo(const QString& arquivo);
    // Removes the file reservaArquivo created while nothing was written into it.
    void liberaReserva();
    // True while the Kernel downloads.
    bool coleta7X(const ColetaAFD& coleta);
    void coletaPorDriver(const ColetaAFD& coleta, const RelogioColeta& relogio);
    // The end of a collection that succeeded: the bar full and "Arquivo coletado!".
    void mostraColetado();
    void Timer1Timer();
    void verificaRH(const QString& arquivo);
    bool coletando() const;

    Kernel7x* kernel_;
    VerificacaoRH* verificacaoRH_ = nullptr;
    int intervaloBarraMs_ = ProgressoLimitado::IntervaloPadraoMs;
    std::function<void(QProgressBar*)> defineProgresso_;
    bool mostrada_ = false;
    bool aguardaKernel_ = false; // a 7X download runs
    bool concluiKernel_ = false; // Timer1 closes a successful 7X collection
    QString arquivo7X_;
    QString reservado_; // the file created empty for the collection running
};

// The question before a collection replaces an existing file.
QString PerguntaSubstituir(const QString& arquivo);

// The open collection window, if any.
inline TfmColetaREP* fmColetaREP = nullptr;
