#pragma once

#include "core/util/Retorno.h"
#include "drivers/henry/configuracao/ColunasConfiguracao.h"
#include "drivers/henry/configuracao/PaginaEmpregador.h"

#include <QDialog>
#include <QList>
#include <QPair>

#include <functional>
#include <memory>

class Dataset;
class FonteDados;
class QAction;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

// The frame of the settings dialogs of the Prisma-family and Hexa-family clocks, for
// the clock on which dmDados->tbColetor stands: the pages of settings a descendant
// adds, the page "Empregador", and the actions "Enviar" and "Receber", which act on the
// employer while its page shows and on the settings otherwise. The clock's settings
// row is read when the dialog shows, made (and saved at once) when missing; "Enviar"
// is enabled only while its nr_rep is not empty. Edits stay unsaved until a settings
// read, a send or a descendant's import saves the row. Descendants run the exchanges
// through their driver.
class TfmConfigREP : public QDialog
{
    Q_OBJECT
public:
    using Opcoes = QList<QPair<QString, QVariant>>; // label shown, value stored

    ~TfmConfigREP() override;

    Dataset& tbConfig() const { return *tbConfig_; }
    PaginaEmpregador& empregador() const { return *empregador_; }

protected:
    // `tabela` is the settings table, one row per clock keyed by idcoletor.
    TfmConfigREP(const QString& nome, const QString& caption, const QString& tabela, QWidget* parent);

    // A page of settings, placed before "Empregador".
    QFormLayout* novaAba(const QString& nome, const QString& titulo);
    // Controls bound to a column of the row; typing puts the row into editing.
    QLineEdit* texto(QFormLayout* aba, const QString& rotulo, const QString& coluna, int tamanho);
    QLineEdit* numero(QFormLayout* aba, const QString& rotulo, const QString& coluna, int tamanho);
    QLineEdit* enderecoIP(QFormLayout* aba, const QString& rotulo, const QString& coluna);
    QLineEdit* mac(QFormLayout* aba, const QString& rotulo, const QString& coluna);
    QComboBox* lista(QFormLayout* aba, const QString& rotulo, const QString& coluna, const Opcoes& opcoes);
    QCheckBox* marca(QFormLayout* aba, const QString& rotulo, const QString& coluna, const QString& marcado,
                     const QString& desmarcado);
    // A bound control shown, never changed.
    void somenteLeitura(QWidget* controle);

    int IdColetor() const { return idColetor_; }
    // The clock's row of tbcoletor (the shared clock dataset).
    const Dataset& coletor() const;
    // The row's values as the settings send carries them: each key with its column's text.
    QList<QPair<QString, QString>> valores(const QList<QPair<const char*, const char*>>& chaves) const;

    // Columns of a new row beside idcoletor.
    virtual void novaLinha(Dataset& linha) { Q_UNUSED(linha); }
    // The reply keys stored, and their columns.
    virtual const ColunasConfiguracao& colunas() const = 0;
    // The exchanges; a value that cannot be sent throws ErroSistema before anything is.
    virtual Retorno leConfiguracoes(QStringList& linhas) = 0;
    virtual Retorno enviaConfiguracoes() = 0;
    virtual Retorno leEmpregador(QStringList& linhas) = 0;
    virtual Retorno enviaEmpregador(const Prisma::Empregador& empregador) = 0;
    // Whether an employer send of a CPF company carries only the last 11 characters of
    // the document.
    virtual bool cpfComOnzeDigitos() const { return true; }
    // After a settings read has filled the row and before it is saved.
    virtual void depoisDeReceber(Dataset& linha) { Q_UNUSED(linha); }
    // The company list reopened and the employer shown again (after the company links
    // changed).
    void atualizaEmpregador();
    // The settings row saved when it is being edited or inserted.
    void gravaEdicao();
    // The settings row read again (after it was written elsewhere).
    void releLinha();
    // Runs a step; a refused value or a database error is shown.
    void protegido(const std::function<void()>& passo);

    void showEvent(QShowEvent* evento) override;

private:
    void FormShow();
    void actReceberExecute();
    void actEnviarExecute();
    void recebeConfiguracoes();
    void enviaConfiguracoesAtuais();
    void recebeEmpregadorDoRelogio();
    void enviaEmpregadorSelecionado();
    void MostraEmpregador();
    void habilitaEnviar();
    bool naPaginaEmpregador() const;
    QWidget* linha(QFormLayout* aba, const QString& rotulo, QWidget* controle);

    int idColetor_ = 0;
    std::unique_ptr<Dataset> tbConfig_;
    std::unique_ptr<PaginaEmpregador> empregador_;
    FonteDados* dsConfig_;
    QTabWidget* PageControl1_;
    QWidget* tsEmpregador_;
    QAction* actEnviar_;
    QAction* actReceber_;
    QTableView* DBGrid1_;
    class GradeEmpresas* grade_;
    QLabel* lbTipoPessoa_;
    QLabel* lbRazaoSocial_;
    QLabel* lbCNPJ_;
    QLabel* lbCEI_;
    PaginaEmpregador::Rotulos rotulos_;
    bool mostrado_ = false;
};
