#pragma once

#include "core/ui/base/T_FPai.h"

#include <memory>

class QCheckBox;
class QLayout;
class QComboBox;
class QPushButton;
class QTabWidget;
class QTableView;
class RegrasUsuarios;
class TdmDados;

// "Usuários": the operators who log in (the data module's tbpermisso) and, once an
// operator is saved, the companies he may work with (tbempresapermisso). The
// password box takes a new password only; the stored hash is never shown. The
// operator dataset's rules (RegrasUsuarios) are on while the window lives.
class TfmUsuarios : public T_FPai
{
    Q_OBJECT

public:
    explicit TfmUsuarios(TdmDados& dados, QWidget* pai = nullptr);
    ~TfmUsuarios() override;

    RegrasUsuarios& regras() const { return *regras_; }

    void ActIncluirExecute() override;
    void ActGravarExecute() override;
    void ActCancelarExecute() override;

    // "Adicionar" and "Remover" of the authorised companies.
    void AdicionaEmpresa();
    void RemoveEmpresa();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QLayout* montaCampos();
    QWidget* montaEmpresas();
    void carregaGrupos();
    // The companies' tab is enabled while an operator with a key is shown, not while
    // one is being inserted; the list follows the operator shown.
    void atualizaEmpresas();
    int idPermisso() const;
    void selecionaEmpresa(const QVariant& idempresa);
    // The company-permission dataset opened on the company and the operator.
    Dataset& abrePermissao(const QVariant& idempresa, int id);

    TdmDados& dados_;
    std::unique_ptr<RegrasUsuarios> regras_;
    Dataset* qyGrupos;
    Dataset* qyEmpresas;

    QLineEdit* edLogin;
    QLineEdit* edSenha;
    QLineEdit* edUsuario;
    QComboBox* cbGrupo;
    QComboBox* cbTipo;
    QCheckBox* ckPontoGeral;
    QCheckBox* ckFiltraRelogios;
    QTabWidget* PageControl1;
    QTableView* dbgEmpresas;
    QPushButton* btAdicionar;
    QPushButton* btRemover;
    bool carregado_ = false;
};
