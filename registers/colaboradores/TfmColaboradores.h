#pragma once

#include "core/ui/base/T_FPai.h"
#include "registers/cadastros/ColetoresVinculados.h"
#include "registers/colaboradores/VinculosColaborador.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TdmDados;

// The employee register on the data module's employee dataset: the employee's fields
// and, in tabs, his fingers, reference codes, authorised clocks, the clocks he was
// sent to and his suspensions. Actions on those rows save a new or changed employee
// first and act only on a saved one.
class TfmColaboradores : public T_FPai
{
    Q_OBJECT

public:
    explicit TfmColaboradores(TdmDados& dados, QWidget* pai = nullptr);

    void ActIncluirExecute() override;
    void ActGravarExecute() override;

    QLineEdit* edMatricula;
    QLineEdit* edPis;
    QLineEdit* edCodigo;
    QPushButton* btLerIbutton;
    QLineEdit* edCpf;
    QLineEdit* edNome;
    QLineEdit* edProximidade;
    QLineEdit* edProximidadeS;
    QPushButton* btLerProximidade;
    QComboBox* cbEmpresa;
    QComboBox* cbDepto;
    QComboBox* cbCCusto;
    QCheckBox* ckDemitido;
    QTabWidget* pcAbas;
    QListWidget* lvDigitais;
    QPushButton* btCadastrarDigital;
    QPushButton* btExcluirDigital;
    QCheckBox* ckUsaDigital;
    QListWidget* grReferencias;
    QLineEdit* edReferencia;
    QPushButton* btAdicionarReferencia;
    QPushButton* btRemoverReferencia;
    QListWidget* grAutorizados;
    QPushButton* btAdiciona;
    QPushButton* btRemove;
    QPushButton* btAdicionaGrupo;
    QPushButton* btAdicionarTodos;
    QPushButton* btRemoverTodos;
    QListWidget* grEnviados;
    QTreeWidget* grSuspensos;
    QPushButton* btAdicionarSuspensao;
    QPushButton* btRemoverSuspensao;
    QPushButton* btSuspenderEnviados;
    QCheckBox* ckVerificaInatividade;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* montaCampos();
    QWidget* montaAbaDigitais();
    QWidget* montaAbaReferencias();
    QWidget* montaAbaAutorizados();
    QWidget* montaAbaSuspensos();
    void abreListas();
    // The matricula padded and checked against the other employees; false when taken.
    bool saiMatricula();
    // A row being inserted or edited is saved first; the saved employee's id, 0 when
    // there is none.
    int colaboradorSalvo();
    int idColaborador() const;
    QString pis() const;
    void atualizaAbas();
    void MontaListaDigitais();
    void cadastraDigital();
    // Writes a badge code read into its field, while the row is edited; a code longer
    // than the field is refused.
    void gravaCodigoLido(QLineEdit* campo, const QString& coluna, const QString& codigo);
    void excluiDigital();
    void adicionaReferencia();
    void removeReferencia();
    // Runs `acao` on the saved employee and refreshes the tabs.
    void comColaborador(const std::function<void(int id)>& acao);
    int escolhe(const QString& titulo, const QString& tabela, const QString& chave, const QString& filtro = {});
    void adicionaSuspensao();
    void removeSuspensao();
    void suspendeEnviados();

    TdmDados& dados_;
    VinculosColaborador vinculos_;
    ColetoresVinculados autorizados_;
};
