/*
 * Runs the operator window: it edits a tbpermisso record and, for a saved operator, adds or
 * removes authorised companies. Signals of the operator dataset lead to atualizaEmpresas, which
 * decides from the record's key and state whether the companies' tab is usable and what it lists.
 * The group and company queries wait until the window is first shown, which carregado_ records. A
 * typed password is not written to a dataset field here: ActGravarExecute hands it to the rules
 * object just before the base class saves. Company changes go to tbEmpresaPermisso at once, apart
 * from the operator's own save.
 */
#include "core/usuarios/TfmUsuarios.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/CampoSenha.h"
#include "core/ui/base/FonteDados.h"
#include "core/usuarios/RegrasUsuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString CampoId = QStringLiteral("idpermisso");
const QString CampoLogin = QStringLiteral("login");
// Operators are looked up by login, not by key: this parameter selects the record after a search
// and again after a save.
const QString ParametroLogin = QStringLiteral("plogin");

} // namespace

TfmUsuarios::TfmUsuarios(TdmDados& dados, QWidget* pai) : T_FPai(*dados.tbpermisso, pai), dados_(dados)
{
    setObjectName(QStringLiteral("fmUsuarios"));
    Label1->setText(QStringLiteral("Usuários"));
    // The lambda builds the account settings when it is called, not now, so it sees the connection
    // parameters of that moment. It holds `dados` by reference, so the data module must outlive
    // this window.
    regras_ = std::make_unique<RegrasUsuarios>(dataset(), *dados.qyAchaLoginPermisso, [&dados]() {
        return ConfiguracaoContasMySQL(dados.ConexaoBD.parametros(), dados.ArquivoIni);
    });
    dataset().setParametro(ParametroLogin, QVariant()); // opens empty until an operator is looked up

    const QString conexao = dataset().conexao().connectionName();
    qyGrupos = new Dataset(QStringLiteral("qyGrupos"), this);
    qyGrupos->setConexao(conexao);
    // carregaGrupos reads these columns by position: 0 is the key, 1 the text shown.
    qyGrupos->setSql(QStringLiteral(
        "select idgrupousuario, descricao from tbgrupousuario with (nolock) order by descricao"));
    qyEmpresas = new Dataset(QStringLiteral("qyEmpresas"), this);
    qyEmpresas->setConexao(conexao);
    // The column order matters: the key must stay in column 1, which the grid hides and the add
    // and remove code reads. The alias of column 0 names it for the operator.
    qyEmpresas->setSql(QStringLiteral(
        "select e.razaosocial as Empresas, ep.idempresa from tbempresapermisso ep with (nolock) inner join "
        "tbempresa e with (nolock) on e.idempresa = ep.idempresa where ep.idpermisso = :pidpermisso order by "
        "e.razaosocial"));

    auto* layout = new QVBoxLayout(corpo());
    // The queries above must exist by now, because montaEmpresas gives the model of qyEmpresas to
    // the grid.
    layout->addLayout(montaCampos());
    layout->addWidget(montaEmpresas(), 1);
    resize(560, 520);

    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {QStringLiteral("Nome"), QStringLiteral("Login")};
    pesquisa.Campos = {QStringLiteral("usuario"), CampoLogin, CampoId};
    pesquisa.Tabela = QStringLiteral("tbpermisso");
    pesquisa.Titulo = QStringLiteral("Pesquisa de Usuários");
    pesquisa.Limite = QStringLiteral("200");
    // Entry 1 of Campos, counted from zero, is the login, matching the parameter it is passed to.
    setLocalizacao({pesquisa, 1, ParametroLogin});

    // Connected only after the tab is built, since the slot uses PageControl1. A move to another
    // record, a change of data and a change of state can each alter which operator is shown.
    connect(&dataset(), &Dataset::registroMudou, this, &TfmUsuarios::atualizaEmpresas);
    connect(&dataset(), &Dataset::dadosMudaram, this, &TfmUsuarios::atualizaEmpresas);
    connect(&dataset(), &Dataset::estadoMudou, this, &TfmUsuarios::atualizaEmpresas);
    // Gives the tab its starting state. carregado_ is still false, so no company query runs here.
    atualizaEmpresas();
}

// Defined here because the header only forward-declares RegrasUsuarios, and unique_ptr needs the
// complete type to delete it.
TfmUsuarios::~TfmUsuarios() = default;

QLayout* TfmUsuarios::montaCampos()
{
    const auto editor = [this](const char* nome) {
        auto* ed = new QLineEdit(corpo());
        ed->setObjectName(QString::fromUtf8(nome));
        return ed;
    };
    edLogin = editor("edLogin");
    edSenha = editor("edSenha");
    ConfiguraCampoSenha(edSenha);
    edUsuario = editor("edUsuario");
    cbGrupo = new QComboBox(corpo());
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    cbTipo = new QComboBox(corpo());
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    // Each item carries its one-letter code as item data beside the visible text.
    cbTipo->addItem(QStringLiteral("Administrador"), QStringLiteral("A"));
    cbTipo->addItem(QStringLiteral("Usuário"), QStringLiteral("U"));
    ckPontoGeral = new QCheckBox(QStringLiteral("Ponto geral"), corpo());
    ckPontoGeral->setObjectName(QStringLiteral("ckPontoGeral"));
    ckFiltraRelogios =
        new QCheckBox(QStringLiteral("Exibir apenas relógios da empresa selecionada"), corpo());
    ckFiltraRelogios->setObjectName(QStringLiteral("ckFiltraRelogios"));

    DtsPadrao->ligar(edLogin, CampoLogin);
    DtsPadrao->ligar(edUsuario, QStringLiteral("usuario"));
    DtsPadrao->ligar(cbGrupo, QStringLiteral("idgrupousuario"));
    DtsPadrao->ligar(cbTipo, QStringLiteral("tipousuario"));
    DtsPadrao->ligar(ckPontoGeral, QStringLiteral("pontogeral"));
    DtsPadrao->ligar(ckFiltraRelogios, QStringLiteral("filtrarelogios"));
    // The password box is no view of the stored value: it only takes a new password.
    connect(&dataset(), &Dataset::estadoMudou, edSenha, [this](Dataset::Estado estado) {
        // Each state change empties the box, so a password typed for one record cannot be carried
        // into the next edit.
        edSenha->clear();
        edSenha->setReadOnly(estado != Dataset::Estado::Editando && estado != Dataset::Estado::Inserindo);
    });
    // No state change has been signalled yet, so the starting state is set by hand.
    edSenha->setReadOnly(true);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Login"), edLogin);
    campos->addRow(QStringLiteral("Senha"), edSenha);
    campos->addRow(QStringLiteral("Nome"), edUsuario);
    campos->addRow(QStringLiteral("Grupo de usuário"), cbGrupo);
    campos->addRow(QStringLiteral("Tipo de usuário"), cbTipo);
    campos->addRow(ckPontoGeral);
    campos->addRow(ckFiltraRelogios);
    return campos;
}

QWidget* TfmUsuarios::montaEmpresas()
{
    PageControl1 = new QTabWidget(corpo());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* tsEmpresas = new QWidget;
    tsEmpresas->setObjectName(QStringLiteral("tsEmpresas"));
    PageControl1->addTab(tsEmpresas, QStringLiteral("Empresas autorizadas"));

    dbgEmpresas = new QTableView(tsEmpresas);
    dbgEmpresas->setObjectName(QStringLiteral("dbgEmpresas"));
    dbgEmpresas->setModel(qyEmpresas->modelo());
    dbgEmpresas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgEmpresas->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgEmpresas->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgEmpresas->horizontalHeader()->setStretchLastSection(true);
    dbgEmpresas->verticalHeader()->hide();
    // The model's columns come with the query: hide the key each time it is opened.
    connect(qyEmpresas->modelo(), &QAbstractItemModel::modelReset, dbgEmpresas,
            [this]() { dbgEmpresas->setColumnHidden(1, true); });

    btAdicionar = new QPushButton(QStringLiteral("Adicionar"), tsEmpresas);
    btAdicionar->setObjectName(QStringLiteral("btAdicionar"));
    btRemover = new QPushButton(QStringLiteral("Remover"), tsEmpresas);
    btRemover->setObjectName(QStringLiteral("btRemover"));
    connect(btAdicionar, &QPushButton::clicked, this, &TfmUsuarios::AdicionaEmpresa);
    connect(btRemover, &QPushButton::clicked, this, &TfmUsuarios::RemoveEmpresa);

    auto* botoes = new QVBoxLayout;
    botoes->addWidget(btAdicionar);
    botoes->addWidget(btRemover);
    botoes->addStretch();
    auto* layout = new QHBoxLayout(tsEmpresas);
    layout->addWidget(dbgEmpresas, 1);
    layout->addLayout(botoes);
    PageControl1->setCurrentIndex(0);
    return PageControl1;
}

// A window can be shown many times, but the lists are loaded on the first show only. The flag must
// be set before atualizaEmpresas is called, which otherwise returns without running the query.
void TfmUsuarios::showEvent(QShowEvent* evento)
{
    T_FPai::showEvent(evento);
    if (carregado_)
        return;
    carregado_ = true;
    carregaGrupos();
    atualizaEmpresas();
}

// Fills the group box with the description as text and the key as data: a row (3, "Vendas")
// becomes the item "Vendas" with data 3. Clearing the box loses its selection, so mostrar() then
// puts back the group of the current record.
void TfmUsuarios::carregaGrupos()
{
    executar([this]() {
        qyGrupos->abrir();
        cbGrupo->clear();
        for (int linha = 0; linha < qyGrupos->registros(); ++linha)
            cbGrupo->addItem(qyGrupos->valorEm(linha, 1).toString(), qyGrupos->valorEm(linha, 0));
        qyGrupos->fechar();
    });
    DtsPadrao->mostrar();
}

// Returns 0 for "no operator": there is no current row, or the dataset does not have the key
// column. Both are tested before the field is read.
int TfmUsuarios::idPermisso() const
{
    return dataset().posicao() >= 0 && dataset().temCampo(CampoId) ? dataset().inteiro(CampoId) : 0;
}

void TfmUsuarios::atualizaEmpresas()
{
    // A record being inserted counts as having no key, whatever its field holds.
    const int id = dataset().estado() == Dataset::Estado::Inserindo ? 0 : idPermisso();
    PageControl1->setTabEnabled(0, id > 0);
    // Closing the query keeps the companies of the previous operator from staying in the list.
    if (id <= 0) {
        qyEmpresas->fechar();
        return;
    }
    if (!carregado_)
        return;
    executar([this, id]() {
        qyEmpresas->setParametro(QStringLiteral("pidpermisso"), id);
        qyEmpresas->abrir();
    });
}

// The grid shows the query's model directly, so a dataset row number is also a grid row number.
// With no match the selection stays as it was.
void TfmUsuarios::selecionaEmpresa(const QVariant& idempresa)
{
    for (int linha = 0; linha < qyEmpresas->registros(); ++linha)
        if (qyEmpresas->valorEm(linha, 1).toInt() == idempresa.toInt())
            dbgEmpresas->selectRow(linha);
}

void TfmUsuarios::ActIncluirExecute()
{
    T_FPai::ActIncluirExecute();
    // The base class may not have started an insert; then no field may be touched.
    if (dataset().estado() != Dataset::Estado::Inserindo)
        return;
    dataset().setCampo(QStringLiteral("pontogeral"), QStringLiteral("S"));
    DtsPadrao->mostrar();
    edUsuario->setFocus();
}

// Saves through the base class, then reopens the dataset on the saved login. The parameter may
// still be null, or hold the old login: if "ana" was renamed "ana2", a query for "ana" would no
// longer find the record.
void TfmUsuarios::ActGravarExecute()
{
    const QVariant login = dataset().campo(CampoLogin);
    // Must be read before the save, because the state change that a save brings empties the box.
    regras_->setSenhaNova(edSenha->text());
    T_FPai::ActGravarExecute();
    if (dataset().estado() != Dataset::Estado::Navegando)
        return; // not saved: the typed values stay
    executar([this, &login]() {
        dataset().fechar();
        dataset().setParametro(ParametroLogin, login);
        dataset().abrir();
    });
}

void TfmUsuarios::ActCancelarExecute()
{
    T_FPai::ActCancelarExecute();
    // A save that did not go through leaves the password in the rules object; cancelling must drop
    // it so that it is not used for another record.
    regras_->setSenhaNova(QString());
}

// The dataset belongs to the data module and may still be open on another pair, so it is closed
// before the parameters change. An empty result means the operator does not have that company. The
// caller closes it when done.
Dataset& TfmUsuarios::abrePermissao(const QVariant& idempresa, int id)
{
    Dataset& permissao = *dados_.tbEmpresaPermisso;
    permissao.fechar();
    permissao.setParametro(QStringLiteral("pidempresa"), idempresa);
    permissao.setParametro(QStringLiteral("pidpermisso"), id);
    permissao.abrir();
    return permissao;
}

void TfmUsuarios::AdicionaEmpresa()
{
    const int id = idPermisso();
    if (id <= 0)
        return;
    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {QStringLiteral("Empresa")};
    pesquisa.Campos = {QStringLiteral("razaosocial"), QStringLiteral("idempresa")};
    pesquisa.Tabela = QStringLiteral("tbempresa");
    pesquisa.Titulo = QStringLiteral("Pesquisa de Empresas");
    pesquisa.Limite = QStringLiteral("200");
    pesquisa.Conexao = dataset().conexao().connectionName();
    executar([&]() {
        Globais::RetornoPesquisa = Rotinas::AbrePesquisa(pesquisa, this);
        const QVariant idempresa = Globais::RetornoPesquisa[1];
        // A null key is taken as no company chosen, and nothing changes.
        if (idempresa.isNull())
            return;
        Dataset& permissao = abrePermissao(idempresa, id);
        // A company the operator already has is not inserted twice; it is only selected in the
        // list below.
        if (permissao.vazio()) {
            permissao.inserir();
            permissao.setCampo(QStringLiteral("idempresa"), idempresa);
            permissao.setCampo(QStringLiteral("idpermisso"), id);
            permissao.gravar();
        }
        permissao.fechar();
        qyEmpresas->abrir();
        selecionaEmpresa(idempresa);
    });
}

void TfmUsuarios::RemoveEmpresa()
{
    const int id = idPermisso();
    if (id <= 0 || qyEmpresas->vazio())
        return;
    const QModelIndex atual = dbgEmpresas->currentIndex();
    // With no current cell the first row is taken; the check for an empty list above guarantees
    // that it exists.
    const QVariant idempresa = qyEmpresas->valorEm(atual.isValid() ? atual.row() : 0, 1);
    executar([&]() {
        Dataset& permissao = abrePermissao(idempresa, id);
        // The row may have been deleted elsewhere since the list was read; then only the list is
        // refreshed.
        if (!permissao.vazio())
            permissao.excluir();
        permissao.fechar();
        qyEmpresas->abrir();
    });
}
