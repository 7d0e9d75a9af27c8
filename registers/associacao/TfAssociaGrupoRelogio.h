#pragma once

#include "core/ui/pesquisa/AbrePesquisa.h"
#include "registers/associacao/AssociacaoGrupoRelogio.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;
class TdmDados;

// "Associar grupo de relógios a colaboradores": the operator marks active employees
// (his marks outlive the window) and associates the marked ones with one clock or
// with every clock of a clock group.
class TfAssociaGrupoRelogio : public QDialog
{
    Q_OBJECT

public:
    explicit TfAssociaGrupoRelogio(TdmDados& dados, QWidget* pai = nullptr);

    int IdEmpresaFiltro = 0;
    int IdDeptoFiltro = 0;
    int IdCCustoFiltro = 0;
    int IdColetor = 0;
    int IdGrupoRelogio = 0;

    QLineEdit* edEmpresa;
    QLineEdit* edDepto;
    QLineEdit* edCCusto;
    QPushButton* btEmpresa;
    QPushButton* btDepto;
    QPushButton* btCCusto;
    QLineEdit* edPesquisar;
    QCheckBox* ckSomenteSelecionados;
    QTableWidget* DBGrid1;
    QPushButton* btSelecionarTodos;
    QPushButton* btDesmarcarTodos;
    QLabel* lbSelecionados;
    QLineEdit* edGrupo;
    QPushButton* btGrupo;
    QPushButton* btAssociarGrupo;
    QLineEdit* edColetor;
    QPushButton* btColetor;
    QPushButton* btAssociarRelogio;
    QProgressBar* ProgressBar1;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaTela();
    void MontaListaSelecao();
    void ContaSelecionados();
    void alternaLinha(int linha);
    void associa(bool relogio);
    // Runs a database step; an error is shown. False when it failed.
    bool executar(const std::function<void()>& passo);
    // The search dialog; the row chosen (its key, the last field, set), or nothing.
    std::optional<ResultadoPesquisa> pesquisa(const ArgumentosPesquisa& argumentos);
    void escolheEmpresa();
    void escolheDepto();
    void escolheCCusto();
    void escolheGrupo();
    void escolheColetor();

    TdmDados& dados_;
    AssociacaoGrupoRelogio associacao_;
    QTimer* Timer1;
    bool Montando = false;
};
