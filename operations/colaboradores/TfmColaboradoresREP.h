#pragma once

#include "operations/colaboradores/EnvioColaboradores.h"
#include "operations/colaboradores/ListaColaboradores.h"
#include "operations/colaboradores/ServicosColaboradores.h"

#include <QDialog>
#include <QIcon>
#include <QList>

#include <functional>
#include <memory>

class Hamster;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// One clock of the main window's list, as the "Equipamentos" tab copies it.
struct ItemRelogio
{
    QString caption;
    QString tipoComunicacao;
    QIcon icone;
    int idcoletor = 0;
};

// The operation a popup command ("Inclusão", "Edição", "Exclusão") gives a row whose
// operation is `atual`: in all-clocks mode the command's own; for one clock it depends
// on whether the clock holds the row's PIS and, for "Inclusão", on Shift (every checked
// row) or not (the selected row).
QString OperacaoDoComando(const QString& comando, const QString& atual, bool todosRelogios, bool comShift,
                          bool relogioTemPis);

// "Histórico de envio": the history of the all-clocks sends; made once per run at its
// first use, placed with its right edge and top on those of `referencia`; it outlives
// the list window and keeps its text until the next all-clocks send clears it.
class TfHstEnvio : public QWidget
{
    Q_OBJECT
public:
    static TfHstEnvio& Instancia(const QWidget& referencia);
    QPlainTextEdit* Memo1;

private:
    TfHstEnvio();
};

// "Lista de colaboradores no REP": the employees of one clock (IdColetor) with the
// operation that brings the clock in line, or of one company (IdEmpresa) for every clock
// (IdColetor 0), with the send to the checked clocks and the receive of the clock's own
// list. The rows come from ListaColaboradoresREP, the send from EnvioColaboradores, the
// receive from RecebimentoColaboradores. dmDados->tbColetor stands on the clock.
class TfmColaboradoresREP : public QDialog
{
    Q_OBJECT
public:
    // `defineProgresso` hands the window's second bar to the main window (nullptr takes it
    // back); `relogios` is the main window's clock list.
    TfmColaboradoresREP(ServicosColaboradores servicos, std::function<void(QProgressBar*)> defineProgresso,
                        QList<ItemRelogio> relogios, QWidget* pai = nullptr);
    ~TfmColaboradoresREP() override;

    int IdColetor = 0;
    int IdEmpresa = 0;
    int IndiceKernel = 0;
    bool ShiftPressionado = false;
    int UltimaLinha = 0;
    int PausaEnvioMs = EnvioColaboradores::PausaPadraoMs; // between a send's attempts

    // Builds the list (one build at a time; ignored while a send runs).
    void AtualizaLista();
    void GuardaMarcacoes();
    void MontaRelogios();
    void actEnviarExecute();
    void actRecebeExecute();
    int Construcoes() const { return construcoes_; }

    QLabel* Label8;
    QLineEdit* edPesquisa;
    QCheckBox* ckInclusao;
    QCheckBox* ckEdicao;
    QCheckBox* ckExclusao;
    QCheckBox* ckSodigitais;
    QTabWidget* PageControl1;
    QWidget* tsEquipamentos;
    QTreeWidget* lvRelogios;
    QTreeWidget* lvColaboradoresRep;
    QTableWidget* gdReferencias;
    QFrame* pnProgresso;
    QLabel* lbProgresso;
    QProgressBar* pbProgresso;
    QLabel* lbStatus;
    QCheckBox* CheckBox1;
    QPushButton* btEnviar;
    QPushButton* btReceber;
    QPushButton* btFechar;
    QProgressBar* ProgressBar1;
    QProgressBar* ProgressBar2;
    QMenu* pmColaboradores;
    QMenu* pmRelogios;

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaTela();
    void montaMenus();
    void preencheLinhas();
    void mostraLinha(int indice);
    void lvColaboradoresRepClick(QTreeWidgetItem* item);
    void lvColaboradoresRepSelectItem();
    void aplicaOperacao(const QString& comando);
    void aplicaVerifica(const QString& valor);
    void tmPesquisaTimer();
    void progresso(const QString& texto, int posicao, int maximo);
    void gravaSql();
    bool relogioTemPis(const QString& pis) const;

    ServicosColaboradores servicos_;
    std::function<void(QProgressBar*)> defineProgresso_;
    QList<ItemRelogio> relogios_;
    std::unique_ptr<Hamster> Hamster1;
    std::unique_ptr<ListaColaboradoresREP> lista_;
    QList<LinhaColaborador> linhas_;
    QTimer* tmInicio;
    QTimer* tmPesquisa;
    QLabel* lbPesquisa;
    bool enviando_ = false;
    bool preenchendo_ = false;
    int construcoes_ = 0;
};
