/*
 * Edits one company's identification and keeps incomplete records from being saved. The editors
 * and the two radio buttons are bound to dataset fields, and the save check reads those fields
 * rather than the widgets. The search is narrowed by permission when the form is built, unless the
 * operator has access to all companies. Once the checks pass, the base form does the actual
 * saving.
 */
#include "registers/cadastros/TfmEmpresa.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/Mensagens.h"
#include "core/ui/base/FonteDados.h"
#include "registers/cadastros/EditorColuna.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

QString TabelaEmpresa()
{
    return QStringLiteral("tbempresa");
}

} // namespace

TfmEmpresa::TfmEmpresa(TdmDados& dados, QWidget* pai)
    : T_FPai(*dados.tbEmpresa, pai),
      edRazaoSocial(EditorColuna("edRazaoSocial", TabelaEmpresa(), QStringLiteral("razaosocial"), corpo())),
      edCpfCnpj(new QLineEdit(corpo())), // typed with punctuation; the dataset keeps the digits
      edCei(EditorColuna("edCei", TabelaEmpresa(), QStringLiteral("cei"), corpo())),
      edLocalTrabalho(EditorColuna("edLocalTrabalho", TabelaEmpresa(), QStringLiteral("localtrabalho"), corpo())),
      rbFisica(new QRadioButton(QStringLiteral("Física"))),
      rbJuridica(new QRadioButton(QStringLiteral("Jurídica"))),
      edCodigo(EditorColuna("edCodigo", TabelaEmpresa(), QStringLiteral("codigoempresa"), corpo()))
{
    setObjectName(QStringLiteral("fmEmpresa"));
    Label1->setText(QStringLiteral("Empresas"));
    const QString chave = QStringLiteral("pidempresa");
    dataset().setParametro(chave, QVariant()); // opens empty until a company is looked up

    edCpfCnpj->setObjectName(QStringLiteral("edCpfCnpj"));
    rbFisica->setObjectName(QStringLiteral("rbFisica"));
    rbJuridica->setObjectName(QStringLiteral("rbJuridica"));
    DtsPadrao->ligar(edRazaoSocial, QStringLiteral("razaosocial"));
    DtsPadrao->ligar(edCpfCnpj, QStringLiteral("cpfcnpj"));
    DtsPadrao->ligar(edCei, QStringLiteral("cei"));
    DtsPadrao->ligar(edLocalTrabalho, QStringLiteral("localtrabalho"));
    // Both buttons are bound to the same field, each with its own value, so choosing one stores F
    // or J in tipopessoafj.
    DtsPadrao->ligar(rbFisica, QStringLiteral("tipopessoafj"), QStringLiteral("F"));
    DtsPadrao->ligar(rbJuridica, QStringLiteral("tipopessoafj"), QStringLiteral("J"));
    DtsPadrao->ligar(edCodigo, QStringLiteral("codigoempresa"));

    // The radio buttons were created without a parent; adding them to this box's layout makes them
    // its children. Sharing a parent also makes them exclude each other.
    auto* tipo = new QGroupBox(QStringLiteral("Tipo pessoa"), corpo());
    auto* opcoes = new QHBoxLayout(tipo);
    opcoes->addWidget(rbFisica);
    opcoes->addWidget(rbJuridica);
    opcoes->addStretch();

    auto* campos = new QFormLayout(corpo());
    campos->addRow(tipo);
    campos->addRow(QStringLiteral("Razão Social"), edRazaoSocial);
    campos->addRow(QStringLiteral("CPF/CNPJ"), edCpfCnpj);
    campos->addRow(QStringLiteral("CEI"), edCei);
    campos->addRow(QStringLiteral("Local de Trabalho"), edLocalTrabalho);
    campos->addRow(QStringLiteral("Código de exportação"), edCodigo);
    resize(600, 330);

    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {QStringLiteral("CPF/CNPJ"), QStringLiteral("Nome da Empresa")};
    pesquisa.Campos = {QStringLiteral("cpfcnpj"), QStringLiteral("razaosocial"), QStringLiteral("idempresa")};
    pesquisa.Tabela = TabelaEmpresa();
    pesquisa.Titulo = QStringLiteral("Pesquisa de Empresas");
    pesquisa.Limite = QStringLiteral("200");
    // With permission 7 the search is limited to the companies that tbempresapermisso lists for
    // idpermisso 7. Both globals are read once, here, so a later change does not reach an open
    // form.
    if (!Globais::AcessoTodasEmpresas)
        pesquisa.Filtro =
            QStringLiteral("idempresa in (select idempresa from tbempresapermisso where idpermisso = %1)")
                .arg(Globais::IdPermissoAtual);
    // The 2 is the position of idempresa in Campos, the key passed to pidempresa.
    setLocalizacao({pesquisa, 2, chave});
}

void TfmEmpresa::ActIncluirExecute()
{
    T_FPai::ActIncluirExecute();
    rbFisica->setFocus();
}

// The checks run in order and only the first failure is shown: if both the CPF/CNPJ and the name
// are missing, the message asks for the CPF/CNPJ. The CEI and the export code may stay empty. A
// refusal returns before the base save, so the record remains in editing as it was.
void TfmEmpresa::ActGravarExecute()
{
    const Dataset& d = dataset();
    // Text made only of spaces counts as missing.
    const auto vazio = [&d](const char* campo) {
        return d.texto(QString::fromLatin1(campo)).trimmed().isEmpty();
    };
    const QString tipo = d.texto(QStringLiteral("tipopessoafj"));
    QString recusa;
    // A new record in which neither button was chosen holds neither letter and is caught here.
    if (tipo != QLatin1String("F") && tipo != QLatin1String("J"))
        recusa = QStringLiteral("Informe se a empresa é pessoa Física ou Jurídica!");
    else if (vazio("cpfcnpj"))
        recusa = QStringLiteral("Favor informar o CPF/CNPJ");
    else if (vazio("razaosocial"))
        recusa = QStringLiteral("Favor informar o nome da empresa");
    else if (vazio("localtrabalho"))
        recusa = QStringLiteral("Favor informar o Local de Trabalho da Empresa");
    if (!recusa.isEmpty()) {
        Mensagens::informacao(recusa);
        return;
    }
    T_FPai::ActGravarExecute();
}
