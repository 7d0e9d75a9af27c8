/*
 * Lets the user edit a table of holidays kept as day and month, and exchange it with a 7X clock.
 * The grid, the two edits and the navigator share one dataset, whose position and state decide
 * what the grid may select. Sending gives the rows a year, adds the dates to the kernel and then
 * asks it to transmit; receiving asks the kernel to fetch, drains its dates and inserts the days
 * not yet listed, the same way generated holidays go in. IndiceKernel has to be set before either
 * exchange.
 */
#include "drivers/henry/7x/TfmFeriados.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/Mensagens.h"
#include "core/ui/base/FonteDados.h"
#include "core/util/FeriadosNacionais.h"
#include "drivers/henry/7x/FeriadosAcesso7x.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace FeriadosAcesso7x;

// hoje_ holds a function and not a date, so each send asks for the year again, even if the dialog
// has stayed open past New Year.
TfmFeriados::TfmFeriados(Kernel7x* kernel, QWidget* pai)
    : QDialog(pai), kernel_(kernel), hoje_(&QDate::currentDate)
{
    setObjectName(QStringLiteral("fmFeriados"));
    setWindowTitle(QStringLiteral("Feriados"));
    tbFeriadoRel = new Dataset(QStringLiteral("tbFeriadoRel"), this);
    tbFeriadoRel->setConexao(dmDados->ConexaoBD.nome());
    tbFeriadoRel->setSql(QStringLiteral("select * from tbferiadorel with (nolock) order by dia"));
    tbFeriadoRel->setTabela(QStringLiteral("tbferiadorel"), {QStringLiteral("dia")});
    dmDados->RemoveNoLock(this);
    // The screen is built while the dataset is still closed, so the model and the registroMudou
    // connection are in place when the rows arrive. A failed open is shown and leaves the dialog
    // standing.
    montaTela();
    protegido([this] { tbFeriadoRel->abrir(); });
}

QToolButton* TfmFeriados::botaoNavegador(const char* nome, const QString& texto, const QString& dica)
{
    auto* botao = new QToolButton(this);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setText(texto);
    botao->setToolTip(dica);
    return botao;
}

void TfmFeriados::montaTela()
{
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // setModel creates the grid's selection model, so it must run before the currentRowChanged
    // connection below; a later setModel would leave that connection on the old object.
    DBGrid1->setModel(tbFeriadoRel->modelo());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();

    edDia = new QLineEdit(this);
    edDia->setObjectName(QStringLiteral("edDia"));
    edDia->setMaxLength(5);
    edDescricao = new QLineEdit(this);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    edDescricao->setMaxLength(20);
    fonte_ = new FonteDados(*tbFeriadoRel, this);
    fonte_->ligar(edDia, QStringLiteral("dia"));
    fonte_->ligar(edDescricao, QStringLiteral("descricao"));
    auto* Lancamentos = new QGroupBox(QStringLiteral("Lançamentos"), this);
    auto* campos = new QFormLayout(Lancamentos);
    campos->addRow(QStringLiteral("Dia"), edDia);
    campos->addRow(QStringLiteral("Descrição"), edDescricao);

    nbPrimeiro = botaoNavegador("nbPrimeiro", QStringLiteral("|<"), QStringLiteral("Primeiro"));
    nbAnterior = botaoNavegador("nbAnterior", QStringLiteral("<"), QStringLiteral("Anterior"));
    nbProximo = botaoNavegador("nbProximo", QStringLiteral(">"), QStringLiteral("Próximo"));
    nbUltimo = botaoNavegador("nbUltimo", QStringLiteral(">|"), QStringLiteral("Último"));
    nbIncluir = botaoNavegador("nbIncluir", QStringLiteral("+"), QStringLiteral("Incluir"));
    nbExcluir = botaoNavegador("nbExcluir", QStringLiteral("-"), QStringLiteral("Excluir"));
    nbEditar = botaoNavegador("nbEditar", QStringLiteral("✎"), QStringLiteral("Alterar"));
    nbGravar = botaoNavegador("nbGravar", QStringLiteral("✓"), QStringLiteral("Gravar"));
    nbCancelar = botaoNavegador("nbCancelar", QStringLiteral("✗"), QStringLiteral("Cancelar"));
    auto* DBNavigator1 = new QHBoxLayout;
    for (QToolButton* b :
         {nbPrimeiro, nbAnterior, nbProximo, nbUltimo, nbIncluir, nbExcluir, nbEditar, nbGravar, nbCancelar})
        DBNavigator1->addWidget(b);
    DBNavigator1->addStretch(1);

    btGerar = new QPushButton(QStringLiteral("Gerar feriados do ano"), this);
    btGerar->setObjectName(QStringLiteral("btGerar"));
    btEnviar = new QPushButton(QStringLiteral("Enviar"), this);
    btEnviar->setObjectName(QStringLiteral("btEnviar"));
    btReceber = new QPushButton(QStringLiteral("Receber"), this);
    btReceber->setObjectName(QStringLiteral("btReceber"));
    btRetorna = new QPushButton(QStringLiteral("&Retorna"), this);
    btRetorna->setObjectName(QStringLiteral("btRetorna"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btGerar, btEnviar, btReceber})
        botoes->addWidget(b);
    botoes->addStretch(1);
    botoes->addWidget(btRetorna);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Lancamentos);
    layout->addLayout(DBNavigator1);
    layout->addLayout(botoes);
    resize(480, 460);

    // acao is copied into the connection because it has to outlive montaTela, while the inner
    // lambda may capture by reference since protegido runs it at once.
    const auto navega = [this](QToolButton* botao, std::function<void(Dataset&)> acao) {
        connect(botao, &QToolButton::clicked, this,
                [this, acao] { protegido([&] { acao(*tbFeriadoRel); }); });
    };
    navega(nbPrimeiro, [](Dataset& d) { d.primeiro(); });
    navega(nbAnterior, [](Dataset& d) { d.anterior(); });
    navega(nbProximo, [](Dataset& d) { d.proximo(); });
    navega(nbUltimo, [](Dataset& d) { d.ultimo(); });
    navega(nbIncluir, [](Dataset& d) { d.inserir(); });
    navega(nbEditar, [](Dataset& d) { d.editar(); });
    navega(nbGravar, [](Dataset& d) { d.gravar(); });
    navega(nbCancelar, [](Dataset& d) { d.cancelar(); });
    connect(nbExcluir, &QToolButton::clicked, this, &TfmFeriados::btExcluirClick);
    connect(btGerar, &QPushButton::clicked, this, &TfmFeriados::btGerarClick);
    connect(btEnviar, &QPushButton::clicked, this, &TfmFeriados::btEnviarClick);
    connect(btReceber, &QPushButton::clicked, this, &TfmFeriados::btReceberClick);
    connect(btRetorna, &QPushButton::clicked, this, &QDialog::close);

    // The grid only selects the current row.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                // The dataset follows the grid while it is browsing, so a click cannot move it off
                // a record being inserted or edited. Comparing with posicao ends the echo: when
                // the dataset moves to row 3, registroMudou selects row 3 and this handler finds
                // nothing to do.
                if (atual.isValid() && atual.row() != tbFeriadoRel->posicao() &&
                    tbFeriadoRel->estado() == Dataset::Estado::Navegando)
                    tbFeriadoRel->irPara(atual.row());
            });
    connect(tbFeriadoRel, &Dataset::registroMudou, this, [this] {
        if (tbFeriadoRel->posicao() >= 0 && tbFeriadoRel->posicao() < tbFeriadoRel->registros())
            DBGrid1->selectRow(tbFeriadoRel->posicao());
    });
}

// Slots are called from the Qt event loop, which exceptions must not cross. Types not derived from
// ErroSistema still go through.
void TfmFeriados::protegido(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

// Reads a row by index without moving the current record, so callers can scan the table while the
// grid stays put. Trimming lets days compare equal despite blanks around the stored text.
QString TfmFeriados::diaEm(int linha) const
{
    return tbFeriadoRel->valorEm(linha, int(tbFeriadoRel->campos().indexOf(QStringLiteral("dia"))))
        .toString()
        .trimmed();
}

void TfmFeriados::reabre()
{
    tbFeriadoRel->abrir();
}

void TfmFeriados::btExcluirClick()
{
    if (tbFeriadoRel->vazio() || !Mensagens::pergunta(QStringLiteral("Excluir registro?")))
        return;
    protegido([this] { tbFeriadoRel->excluir(); });
}

// A day already listed returns early and keeps its description. The match is on exact text, so dia
// has to be written as the table stores it: "1/5" would not match "01/05".
void TfmFeriados::InsereFeriado(const QString& dia, const QString& descricao)
{
    for (int i = 0; i < tbFeriadoRel->registros(); ++i) {
        if (diaEm(i) == dia)
            return;
    }
    tbFeriadoRel->inserir();
    try {
        tbFeriadoRel->setCampo(QStringLiteral("dia"), dia);
        tbFeriadoRel->setCampo(QStringLiteral("descricao"), descricao);
        tbFeriadoRel->gravar();
    } catch (...) {
        // Takes the dataset out of insert state before the error goes on, or the half-filled
        // record would stay pending. Rethrowing lets the caller stop its loop and show the
        // message.
        tbFeriadoRel->cancelar();
        throw;
    }
}

void TfmFeriados::btGerarClick()
{
    if (!Mensagens::pergunta(QStringLiteral("Deseja gerar os feriados?")))
        return;
    protegido([this] {
        // Listed days are passed over, so this can be run again. The first failure ends the loop
        // and skips the reopen.
        for (const FeriadoNacional& f : FeriadosNacionais())
            InsereFeriado(f.dia, f.descricao);
        reabre();
    });
}

void TfmFeriados::btEnviarClick()
{
    QList<QDate> dias;
    try {
        // The year is read once and the rows are converted before the kernel gets any date, so a
        // day that fails to convert aborts the send with nothing added. In 2030, "25/12" stands
        // for 25 December 2030.
        const int ano = hoje_().year();
        for (int i = 0; i < tbFeriadoRel->registros(); ++i)
            dias << DataDoFeriado(diaEm(i), ano);
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    for (const QDate& dia : std::as_const(dias))
        kernel_->AdicionaFeriado(IndiceKernel, dia);
    if (kernel_->EnviaFeriados(IndiceKernel))
        Mensagens::informacao(QStringLiteral("Feriados enviados!"));
    else
        Mensagens::informacao(QStringLiteral("Feriados não enviados!"));
}

void TfmFeriados::btReceberClick()
{
    if (!kernel_->RecebeFeriados(IndiceKernel)) {
        Mensagens::informacao(QStringLiteral("Não foi possível receber os feriados"));
        return;
    }
    QList<QDate> recebidos;
    QDate dia;
    // Drains the kernel's list before touching the database, so a failed insert cannot stop the
    // reading halfway.
    while (kernel_->LeProximoFeriado(IndiceKernel, dia))
        recebidos << dia;
    try {
        // The kernel hands over dates without names, so new days get a generic description. If
        // 25/12 is already listed as Natal, it stays Natal.
        for (const QDate& d : std::as_const(recebidos))
            InsereFeriado(DiaDoFeriado(d), QStringLiteral("Feriado"));
        reabre();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    Mensagens::informacao(QStringLiteral("Feriados recebidos!"));
}
