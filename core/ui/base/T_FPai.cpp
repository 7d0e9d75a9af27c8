/*
 * Runs the life of a register window around one dataset. The constructor builds the screen, the
 * first showEvent opens the dataset, and closeEvent settles a pending edit before closing it. The
 * actions call virtual handlers, most of which run the dataset's step through executar, so that
 * its errors become messages. The handlers do not enable or disable actions themselves: the
 * dataset's signals call atualizarAcoes, which works that out from the dataset's state.
 */
#include "core/ui/base/T_FPai.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/ui/base/FonteDados.h"
#include "core/util/Erros.h"
#include "core/util/Rotinas.h"

#include <QAction>
#include <QEventLoop>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Shared by the windows of the whole process and empty until set. registrar tests it first,
// because calling an empty std::function throws.
T_FPai::GravaLogSistema gravaLog;

} // namespace

void T_FPai::definirGravaLogSistema(GravaLogSistema gravador)
{
    gravaLog = std::move(gravador);
}

void T_FPai::ExecutaModal(T_FPai* janela)
{
    janela->setWindowModality(Qt::ApplicationModal);
    QEventLoop laco;
    // The loop ends when the window is destroyed, not when it is hidden. This relies on
    // WA_DeleteOnClose, set in the constructor; without it, closing would leave the loop running.
    // After the return the caller's pointer is no longer valid.
    QObject::connect(janela, &QObject::destroyed, &laco, &QEventLoop::quit);
    janela->show();
    laco.exec();
}

T_FPai::T_FPai(Dataset& dataset, QWidget* pai) : QWidget(pai, Qt::Dialog), dataset_(dataset)
{
    setAttribute(Qt::WA_DeleteOnClose);
    DtsPadrao = new FonteDados(dataset_, this);
    montarTela();
    setWindowTitle(QGuiApplication::applicationDisplayName());
    // One text per status panel, in the order in which montarTela creates them. The loop below
    // indexes this list by panel, so both must keep the same length.
    const QStringList textos = {QString(), Rotinas::VersaoExeCurta(), Globais::LoginUsuario,
                                Rotinas::DataPorExtenso()};
    for (int i = 0; i < paineis_.size(); ++i) {
        // The design width, or the text's when wider: the window never cuts it.
        paineis_[i]->setText(textos[i]);
        paineis_[i]->setMinimumWidth(qMax(paineis_[i]->minimumWidth(), paineis_[i]->sizeHint().width()));
    }

    connect(&dataset_, &Dataset::estadoMudou, this, &T_FPai::atualizarAcoes);
    connect(&dataset_, &Dataset::dadosMudaram, this, &T_FPai::atualizarAcoes);
    connect(&dataset_, &Dataset::registroMudou, this, &T_FPai::atualizarAcoes);
    // No signal has arrived yet, so the first enabled state is set by hand.
    atualizarAcoes();
}

QAction* T_FPai::novaAcao(const char* nome, const QString& texto, const QString& dica)
{
    auto* acao = new QAction(texto, this);
    acao->setObjectName(QString::fromUtf8(nome));
    acao->setToolTip(dica);
    // Adding the action to the window lets its shortcut work from there and not just through the
    // toolbar.
    addAction(acao);
    return acao;
}

void T_FPai::montarTela()
{
    ActLocalizar =
        novaAcao("ActLocalizar", QStringLiteral("&Localizar"), QStringLiteral("Localizar um registro"));
    ActIncluir = novaAcao("ActIncluir", QStringLiteral("&Incluir"), QStringLiteral("Incluir novo registro"));
    ActExcluir = novaAcao("ActExcluir", QStringLiteral("&Excluir"), QStringLiteral("Excluir registro atual"));
    ActGravar = novaAcao("ActGravar", QStringLiteral("&Gravar"), QStringLiteral("Gravar as alterações"));
    ActCancelar =
        novaAcao("ActCancelar", QStringLiteral("&Cancelar"), QStringLiteral("Cancelar edição do registro"));
    ActSair = novaAcao("ActSair", QStringLiteral("&Fechar"), QStringLiteral("Fechar tela"));
    ActAlterar = novaAcao("ActAlterar", QStringLiteral("&Alterar"), QStringLiteral("Alterar registro"));
    ActLocalizar->setShortcut(QKeySequence(Qt::Key_F3));
    // triggered carries a bool, not a search text, so the lambda passes an empty one.
    connect(ActLocalizar, &QAction::triggered, this, [this]() { Localizar(QString()); });
    // These pointers name virtual methods, so a descendant's override runs without being connected
    // again.
    connect(ActIncluir, &QAction::triggered, this, &T_FPai::ActIncluirExecute);
    connect(ActExcluir, &QAction::triggered, this, &T_FPai::ActExcluirExecute);
    connect(ActGravar, &QAction::triggered, this, &T_FPai::ActGravarExecute);
    connect(ActCancelar, &QAction::triggered, this, &T_FPai::ActCancelarExecute);
    connect(ActSair, &QAction::triggered, this, &T_FPai::ActSairExecute);
    connect(ActAlterar, &QAction::triggered, this, &T_FPai::ActAlterarExecute);

    // Keys that reach the window before its controls.
    const auto tecla = [this](Qt::Key k, QAction* acao) {
        // The shortcut is an object of its own and stays active while the action is disabled, so
        // it asks the action first. Esc while browsing therefore does nothing.
        connect(new QShortcut(QKeySequence(k), this), &QShortcut::activated, acao, [acao]() {
            if (acao->isEnabled())
                acao->trigger();
        });
    };
    tecla(Qt::Key_Escape, ActCancelar);
    tecla(Qt::Key_Insert, ActIncluir);

    const FaixaTitulo faixa = CriaFaixaTitulo(QString(), this);
    auto* Panel1 = faixa.painel;
    Label1 = faixa.rotulo;
    edPesquisa = new QLineEdit(Panel1);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    edPesquisa->setToolTip(
        QStringLiteral("Digite aqui um texto e tecle ENTER para iniciar a pesquisa do texto digitado"));
    edPesquisa->setMaximumWidth(250);
    // Enter follows the same condition as the action: Localizar closes and reopens the dataset,
    // which must not happen in the middle of an edit.
    connect(edPesquisa, &QLineEdit::returnPressed, this, [this]() {
        if (ActLocalizar->isEnabled())
            Localizar(edPesquisa->text());
    });
    faixa.layout->addWidget(edPesquisa);

    corpo_ = new QWidget(this);
    corpo_->setObjectName(QStringLiteral("pnDados"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont negrito = ToolBar1->font();
    negrito.setBold(true);
    ToolBar1->setFont(negrito);
    ToolBar1->addActions({ActIncluir, ActAlterar, ActExcluir});
    ToolBar1->addSeparator();
    ToolBar1->addActions({ActGravar, ActCancelar});
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActLocalizar);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActSair);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Widths of panels 0 to 3. The value 50 also marks the last panel, which gets stretch 1 and
    // takes the space left over, so changing that number means changing the test below too.
    for (const int largura : {200, 80, 120, 50}) {
        auto* painel = new QLabel(StatusBar1);
        painel->setAlignment(Qt::AlignCenter);
        painel->setContentsMargins(4, 0, 4, 0);
        painel->setMinimumWidth(largura);
        StatusBar1->addWidget(painel, largura == 50 ? 1 : 0);
        paineis_ << painel;
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    // The stretch gives the fields' area the height that the title, toolbar and status bar leave.
    layout->addWidget(corpo_, 1);
    layout->addWidget(ToolBar1);
    layout->addWidget(StatusBar1);
}

QString T_FPai::textoPainel(int painel) const
{
    // An index outside the panels gives an empty text instead of an invalid access.
    return painel >= 0 && painel < paineis_.size() ? paineis_[painel]->text() : QString();
}

bool T_FPai::emEdicao() const
{
    return dataset_.estado() == Dataset::Estado::Editando || dataset_.estado() == Dataset::Estado::Inserindo;
}

void T_FPai::atualizarAcoes()
{
    // On an empty dataset in browsing, Incluir and Localizar stay enabled while Alterar and
    // Excluir do not. In a state that is neither browsing nor editing, all six are off and ActSair
    // alone remains usable.
    const bool navegando = dataset_.estado() == Dataset::Estado::Navegando;
    ActIncluir->setEnabled(navegando);
    ActAlterar->setEnabled(navegando && !dataset_.vazio());
    ActExcluir->setEnabled(navegando && !dataset_.vazio());
    ActGravar->setEnabled(emEdicao());
    ActCancelar->setEnabled(emEdicao());
    ActLocalizar->setEnabled(navegando);
}

void T_FPai::registrar(const QString& mensagem) const
{
    if (gravaLog)
        gravaLog(Label1->text(), mensagem);
}

bool T_FPai::executar(const std::function<void()>& passo)
{
    try {
        passo();
        return true;
    } catch (const OperacaoAbortada&) {
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
    return false;
}

void T_FPai::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    // A window that is hidden and shown again gets this event again; the flag keeps it from being
    // moved and its dataset from being opened a second time.
    if (mostrado_)
        return;
    mostrado_ = true;
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    // The opening is logged only when the dataset did open; after an error the window stays on
    // screen.
    if (executar([this]() { dataset_.abrir(); }))
        registrar(QStringLiteral("Abertura do formulário"));
}

void T_FPai::ActIncluirExecute()
{
    executar([this]() { dataset_.inserir(); });
}

void T_FPai::ActAlterarExecute()
{
    executar([this]() { dataset_.editar(); });
}

void T_FPai::ActExcluirExecute()
{
    if (!Mensagens::pergunta(QStringLiteral("Confirma a exclusão do registro?"), QStringLiteral("Aviso"),
                             false)) {
        dataset_.cancelar();
        return;
    }
    // Logged before the deletion, while the row is still there to give the value of its first
    // column.
    try {
        registrar(QStringLiteral("Exclusão do registro (%1) Registro: %2")
                      .arg(dataset_.objectName(), dataset_.valorEm(dataset_.posicao(), 0).toString()));
    } catch (...) {
        // the audit text never stops a deletion
    }
    executar([this]() { dataset_.excluir(); });
}

void T_FPai::ActGravarExecute()
{
    // The state is read before gravar, since a completed save ends the insertion and the two cases
    // could no longer be told apart.
    registrar(dataset_.estado() == Dataset::Estado::Inserindo
                  ? QStringLiteral("Gravação da inserção do registro (%1)").arg(dataset_.objectName())
                  : QStringLiteral("Edição registro (%1)").arg(dataset_.objectName()));
    executar([this]() { dataset_.gravar(); });
}

void T_FPai::ActCancelarExecute()
{
    dataset_.cancelar();
}

void T_FPai::ActSairExecute()
{
    // close() leads to closeEvent, where unsaved changes are asked about, so this handler needs no
    // question of its own.
    close();
}

void T_FPai::Localizar(const QString& textoInicial)
{
    if (!localizacao_)
        return;
    // Works on a copy, so the text and connection of this search do not stay in localizacao_ for
    // the next one.
    ArgumentosPesquisa argumentos = localizacao_->pesquisa;
    argumentos.TextoInicial = textoInicial;
    // Without a connection of its own, the search uses the dataset's, so the key comes from the
    // same database.
    if (argumentos.Conexao.isEmpty())
        argumentos.Conexao = dataset_.conexao().connectionName();
    if (!executar([&]() { Globais::RetornoPesquisa = Rotinas::AbrePesquisa(argumentos, this); }))
        return;
    // The result is an array of six elements and the access is unchecked, so indiceChave must be 0
    // to 5. Cancelling and choosing from an empty list both give a null here, and the current
    // record stays.
    const QVariant chave = Globais::RetornoPesquisa[localizacao_->indiceChave];
    if (chave.isNull())
        return;
    // The order matters: the parameter is set while the dataset is closed, so that reopening reads
    // the record of the new key.
    executar([&]() {
        dataset_.fechar();
        dataset_.setParametro(localizacao_->parametroChave, chave);
        dataset_.abrir();
    });
}

void T_FPai::closeEvent(QCloseEvent* evento)
{
    if (emEdicao()) {
        if (Mensagens::pergunta(QStringLiteral("Salvar as alterações?"), QStringLiteral("Aviso"), true))
            ActGravarExecute();
        else
            ActCancelarExecute();
        // The state tells whether the answer took effect. If the save failed, the record is still
        // being edited and the window stays open, so what was typed is not lost.
        if (emEdicao()) {
            evento->ignore();
            return;
        }
    }
    registrar(QStringLiteral("Fechamento do formulário"));
    // The dataset belongs to the caller and outlives the window, so it is closed here and not left
    // to a destructor.
    dataset_.fechar();
    evento->accept();
}

void T_FPai::keyPressEvent(QKeyEvent* evento)
{
    // F3 reaches here while Localizar is disabled (its shortcut takes it otherwise).
    if (evento->key() == Qt::Key_F3 && edPesquisa->isEnabled() && edPesquisa->isVisible()) {
        edPesquisa->setFocus();
        return;
    }
    QWidget::keyPressEvent(evento);
}
