/*
 * Runs the template window: a tab of clocks for the 7X model, the templates in the database and
 * those in the clock. The constructor builds the widgets, and the first showEvent fills the clock
 * and database lists; the clock is asked when its tab is opened. The actions copy the ticks from
 * the view into banco_ or equipamento_, point aoMudarLinha at that view and leave the transfer to
 * digitais_. IndiceKernel selects the clock that digitais_ talks to.
 */
#include "operations/digitais/TfmDigital.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ServicosBanco.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "platform/kernel7x/HamsterSimulado.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shows an ErroSistema in a box and returns normally, so the caller goes on with its next
// statement. Other exceptions pass through.
void Executa(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

} // namespace

// The model and the clock are read from the current row of tbColetor, so the dataset must stand on
// the wanted clock before the window is created. digitais_ is built from *Hamster1, which
// therefore has to be declared ahead of it in the class.
TfmDigital::TfmDigital(Kernel7x& kernel, QList<RelogioDigital7X> relogios, QWidget* pai)
    : QDialog(pai), modelo_(dmDados->tbColetor->texto(QStringLiteral("tipoequipamento")).trimmed()),
      relogio_(RelogioDigitaisDe(*dmDados->tbColetor)), relogios_(std::move(relogios)),
      Hamster1(std::make_unique<HamsterSimulado>()), digitais_(*dmDados, kernel, *Hamster1)
{
    setObjectName(QStringLiteral("fmDigital"));
    setWindowTitle(QStringLiteral("Digitais"));
    montaTela();
    digitais_.aoProgresso = [this](int posicao, int maximo) {
        // A maximum of 0 would turn the bar into a busy indicator, so 1 is the least. It is set
        // before the value because a value out of range is ignored.
        ProgressBar1->setMaximum(qMax(maximo, 1));
        ProgressBar1->setValue(posicao);
    };
    // Keeps the window painting during a transfer, but also lets clicks in; processando_ is there
    // to stop a second send or receive from starting.
    digitais_.aoPasso = [] { QCoreApplication::processEvents(); };
}

TfmDigital::~TfmDigital() = default;

bool TfmDigital::modelo7X() const
{
    return modelo_ == Modelo::M7X;
}

void TfmDigital::montaTela()
{
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    actEnviar = new QAction(QStringLiteral("&Enviar"), this);
    actReceber = new QAction(QStringLiteral("&Receber"), this);
    actExcluir = new QAction(QStringLiteral("E&xcluir"), this);
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    actReceber->setVisible(false);
    actExcluir->setVisible(false);
    // This holds until the first tab change; from then on PageControl1Change decides which actions
    // show.
    actEnviar->setVisible(modelo7X());
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Digitais"), this).painel);
    layout->addWidget(BarraAcoes({actEnviar, actReceber, actExcluir, actFechar}, this));

    visaoBanco_ = std::make_unique<ListaDigitaisVisao>(
        this, "lvDigitaisBanco", QStringList{QStringLiteral("Nome"), QStringLiteral("Matrícula"), QStringLiteral("Dedo")});
    visaoEquipamento_ = std::make_unique<ListaDigitaisVisao>(this, "lvDigitaisEquipamento",
                                                             QStringList{QStringLiteral("Matrícula"), QStringLiteral("Dedo")});
    lvDigitaisBanco = visaoBanco_->lista();
    lvDigitaisEquipamento = visaoEquipamento_->lista();
    lvEquip = new QTreeWidget(this);
    lvEquip->setObjectName(QStringLiteral("lvEquip"));
    lvEquip->setHeaderLabels({QStringLiteral("Equipamento"), QStringLiteral("Tipo de comunicação")});
    lvEquip->setColumnWidth(0, 320);
    lvEquip->setRootIsDecorated(false);
    lvEquip->setIconSize(QSize(32, 32));
    lvEquip->setContextMenuPolicy(Qt::CustomContextMenu);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // For other models the clock list is left out of the tabs and hidden, or it would appear as a
    // loose child on top of the dialog. It still exists, so code that reads it needs no test for
    // null.
    if (modelo7X())
        PageControl1->addTab(lvEquip, QStringLiteral("Equipamentos"));
    else
        lvEquip->hide();
    // The search looks in the matricula column of each list: column 1 in the database list, column
    // 0 in the device list, which has no name column.
    PageControl1->addTab(visaoBanco_->criaPagina(1), QStringLiteral("Banco de dados"));
    PageControl1->addTab(visaoEquipamento_->criaPagina(0), QStringLiteral("Digitais no Equipamento"));
    Label2 = visaoBanco_->lbContagem;
    Label3 = visaoEquipamento_->lbContagem;
    layout->addWidget(PageControl1, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    pmBanco = visaoBanco_->criaMenu();
    connect(lvEquip, &QWidget::customContextMenuRequested, pmBanco,
            [this](const QPoint& ponto) { pmBanco->popup(lvEquip->viewport()->mapToGlobal(ponto)); });
    // In this list nome carries the matricula, shown under that title, so it is what SemDigitais
    // receives. The rule also clears the tick of rows that already have a stored template, and it
    // queries the database once per row.
    pmEquipamento = visaoEquipamento_->criaMenu({{QStringLiteral("Marcar somente as novas digitais"),
                                                  [this](int i, bool) { return SemDigitais(*dmDados, idColetorDaLista(), equipamento_[i].nome); }}});
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged and the handler would run on a half-built window.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(actEnviar, &QAction::triggered, this, [this] { actEnviarExecute(); });
    connect(actReceber, &QAction::triggered, this, [this] { actReceberExecute(); });
    connect(actExcluir, &QAction::triggered, this, [this] { actExcluirExecute(); });
    connect(actFechar, &QAction::triggered, this, &TfmDigital::reject);
}

void TfmDigital::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // A window hidden and shown again gets another show event; the lists are filled on the first
    // one alone.
    if (mostrada_)
        return;
    mostrada_ = true;
    // The list's parent is the tab page made by criaPagina. For the 7X model this leaves the clock
    // tab and so triggers PageControl1Change; for the others the page is already current.
    PageControl1->setCurrentWidget(lvDigitaisBanco->parentWidget());
    MontaRelogios();
    MontaDigitaisBanco();
}

// Esc, the Fechar action and the window's close button end up here, so the dialog stays open while
// a send or receive runs.
void TfmDigital::reject()
{
    if (!processando_)
        QDialog::reject();
}

// With IdEmpresa above 0 the list keeps the clocks that tbempresarep links to some company, not
// necessarily this one. If the query fails at once, the set stays empty and no clock passes that
// filter.
void TfmDigital::MontaRelogios()
{
    lvEquip->clear();
    QSet<int> comEmpresa;
    Executa([&] {
        QSqlQuery q = ExecutaSQL(dmDados->banco(), QStringLiteral("Relógios com empresa"),
                                 QStringLiteral("select distinct idcoletor from tbempresarep"), {});
        while (q.next())
            comEmpresa << q.value(0).toInt();
    });
    for (int i = 0; i < relogios_.size(); ++i) {
        const RelogioDigital7X& r = relogios_[i];
        if (IdEmpresa > 0 && !comEmpresa.contains(r.idcoletor))
            continue;
        auto* item = new QTreeWidgetItem(lvEquip, {r.caption, r.conexao});
        item->setIcon(0, r.icone);
        // Stores the index into relogios_, since skipped clocks shift the rows: with clock 1 of 0,
        // 1, 2 left out, row 1 stands for clock 2.
        item->setData(0, Qt::UserRole, i);
        // A clock without a kernel index cannot be sent to, so it gets no check box and
        // actEnviarExecute passes over it.
        if (r.indiceKernel >= 0) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, i == IndiceRelogio ? Qt::Checked : Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
}

void TfmDigital::MontaDigitaisBanco()
{
    // If the query throws, the assignment does not happen and banco_ keeps its former rows, which
    // are then shown again.
    Executa([this] { banco_ = DigitaisBanco(*dmDados, relogio_, false); });
    visaoBanco_->mostra(banco_);
    Label2->setText(QStringLiteral("Digitais no banco de dados: ") + QString::number(banco_.size()));
}

void TfmDigital::MontaDigitaisEquipamento()
{
    equipamento_ = modelo7X() ? digitais_.ListaEquipamento(IndiceKernel) : QList<LinhaDigital>{};
    visaoEquipamento_->mostra(equipamento_);
    Label3->setText(QStringLiteral("Digitais no equipamento: ") + QString::number(equipamento_.size()));
}

// Opening the device tab reads the clock afresh each time, which discards the ticks made there
// before. On the clock tab the three transfer actions are hidden.
void TfmDigital::PageControl1Change()
{
    const bool equipamento = PageControl1->currentWidget() == lvDigitaisEquipamento->parentWidget();
    const bool banco = PageControl1->currentWidget() == lvDigitaisBanco->parentWidget();
    if (equipamento)
        MontaDigitaisEquipamento();
    actEnviar->setVisible(banco && modelo7X());
    actReceber->setVisible(equipamento);
    actExcluir->setVisible(equipamento);
}

// The idcoletor of the clock whose templates are listed. The test for 0 or more stops a clock with
// a negative index from matching an equally negative IndiceKernel; when none matches, the clock
// the window was created for is used.
int TfmDigital::idColetorDaLista() const
{
    for (const RelogioDigital7X& r : relogios_)
        if (r.indiceKernel >= 0 && r.indiceKernel == IndiceKernel)
            return r.idcoletor;
    return relogio_.idcoletor;
}

// The tab bar is locked as well, since a change to the device tab would refill equipamento_ while
// a transfer is working on it.
void TfmDigital::processando(bool valor)
{
    processando_ = valor;
    PageControl1->tabBar()->setEnabled(!valor);
}

void TfmDigital::actEnviarExecute()
{
    if (processando_ || !modelo7X())
        return;
    QList<int> relogios;
    for (int i = 0; i < lvEquip->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvEquip->topLevelItem(i);
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState(0) == Qt::Checked)
            relogios << item->data(0, Qt::UserRole).toInt();
    }
    if (relogios.size() > 1 &&
        !Mensagens::pergunta(QStringLiteral("Você selecionou mais de um relógio para enviar as digitais. \r"
                                            "Este processo poderá demorar algumas horas, dependendo da quantidade de "
                                            "digitais.\rTem certeza que deseja prosseguir?")))
        return;
    processando(true);
    const QString titulo = windowTitle(); // the clock's name, given by the caller
    // Read once, before the loop, so each chosen clock is sent the rows as the user ticked them.
    visaoBanco_->leMarcas(banco_);
    // digitais_ reports row numbers without saying of which list, so each action sets this
    // callback to its own view first.
    digitais_.aoMudarLinha = [this](int i) { visaoBanco_->mostraLinha(banco_[i], i); };
    for (const int r : std::as_const(relogios)) {
        // IndiceKernel stays on the last clock of the loop, and the device tab lists that one
        // afterwards.
        IndiceKernel = relogios_[r].indiceKernel;
        setWindowTitle(QStringLiteral("Enviando digitais. Aguarde..."));
        // Wrapped one clock at a time: an error at one is shown and the next is still tried, and
        // the lock and title are restored below.
        Executa([this] { digitais_.Envia(IndiceKernel, banco_); });
    }
    processando(false);
    setWindowTitle(titulo);
}

void TfmDigital::actReceberExecute()
{
    if (processando_)
        return;
    if (!modelo7X()) {
        Mensagens::informacao(QStringLiteral("Selecione pelo menos uma digital para receber!"));
        return;
    }
    if (!Mensagens::pergunta(QStringLiteral("As digitais existentes poderão ser sobrescritas. Deseja continuar?")))
        return;
    processando(true);
    visaoEquipamento_->leMarcas(equipamento_);
    digitais_.aoMudarLinha = [this](int i) { visaoEquipamento_->mostraLinha(equipamento_[i], i); };
    bool lida = true;
    // The idcoletor goes along because companies may share matriculas, so the clock helps to tell
    // whose template it is.
    Executa([&] { lida = digitais_.Recebe(IndiceKernel, idColetorDaLista(), equipamento_); });
    if (!lida)
        Mensagens::informacao(QStringLiteral("Não foi possível receber a lista de digitais do equipamento."));
    processando(false);
    Mensagens::informacao(QStringLiteral("Lista de digitais recebida!"));
}

void TfmDigital::actExcluirExecute()
{
    if (processando_)
        return;
    if (!modelo7X()) {
        Mensagens::informacao(QStringLiteral("Selecione pelo menos uma digital para excluir!"));
        return;
    }
    if (!Mensagens::pergunta(QStringLiteral("Deseja excluir as digitais selecionadas?")))
        return;
    // Until this call equipamento_ holds the ticks of the last fill or update, not what the user
    // sees.
    visaoEquipamento_->leMarcas(equipamento_);
    digitais_.aoMudarLinha = [this](int i) { visaoEquipamento_->mostraLinha(equipamento_[i], i); };
    digitais_.Exclui(IndiceKernel, equipamento_);
}
