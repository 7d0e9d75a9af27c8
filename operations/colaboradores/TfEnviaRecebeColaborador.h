#pragma once

#include "operations/colaboradores/ColaboradoresEnviaRecebe.h"

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTimer;
class QTreeWidget;

// "Colaboradores": the employees of one company (IdEmpresa) against an iDClass or serial
// REP (CodigoColetor, its REP number) with the operation each needs, the send of the
// checked rows, the receive of the clock's list and, for the serial REP, the refresh of
// which employees it holds; all of it in ColaboradoresEnviaRecebe. dmDados->tbColetor
// stands on the clock.
class TfEnviaRecebeColaborador : public QDialog
{
    Q_OBJECT
public:
    explicit TfEnviaRecebeColaborador(QWidget* pai = nullptr);
    ~TfEnviaRecebeColaborador() override;

    int IdEmpresa = 0;
    QString CodigoColetor;
    int IdDeptoFiltro = 0;
    int IdCCustoFiltro = 0;
    bool ShiftPressionado = false;

    void MontaListaColaboradores();
    void actEnviarExecute();
    void actReceberExecute();
    void actAtualizaStatusExecute();
    int Construcoes() const { return construcoes_; }
    const QList<LinhaEnviaRecebe>& Linhas() const { return linhas_; }

    QLabel* Label8;
    QLineEdit* edPesquisa;
    QLineEdit* edDepto;
    QLineEdit* edCCusto;
    QCheckBox* ckInclusao;
    QCheckBox* ckEdicao;
    QCheckBox* ckExclusao;
    QTreeWidget* lvFuncs;
    QFrame* pnAguarde;
    QLabel* lbAguarde;
    QProgressBar* pbAguarde;
    QAction* actEnviar;
    QAction* actReceber;
    QAction* actAtualizaStatus;
    QAction* ActSair;
    QMenu* pmAcao;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaTela();
    void montaMenu();
    void mostraLinha(int indice);
    void aplicaAcao(const QString& comando);
    void atualizaTitulo();
    void lvFuncsSelectItem();
    void ChamaBusca(bool depto);
    void ApagaFiltro(bool depto);
    void progresso(const QString& texto, int posicao, int maximo);
    void executa(const std::function<std::optional<Mensagens::Caixa>()>& comando, bool reconstroi);
    void guardaMarcacoes();

    std::unique_ptr<ColaboradoresEnviaRecebe> colaboradores_;
    QList<LinhaEnviaRecebe> linhas_;
    QString titulo_;
    bool preenchendo_ = false;
    bool ocupado_ = false;
    int construcoes_ = 0;
};
