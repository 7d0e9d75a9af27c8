/*
 * Drives the dialog that lists employees against one clock and sends, receives or refreshes them.
 * The first showEvent creates colaboradores_, which does the work and reports back through
 * callbacks; until then the list build and the commands have no effect. linhas_ holds the data and
 * lvFuncs shows it, item i for linhas_[i], and marks made on screen reach linhas_ only through
 * guardaMarcacoes. Because events are processed during long work, ocupado_ keeps a second build or
 * command from starting, and preenchendo_ keeps the cells written by mostraLinha from being taken
 * for the user's changes.
 */
#include "operations/colaboradores/TfEnviaRecebeColaborador.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/MarcacaoLista.h"
#include "core/ui/MolduraJanela.h"
#include "core/ui/pesquisa/AbrePesquisa.h"
#include "core/util/Erros.h"
#include "operations/colaboradores/ImagensLinha.h"
#include "operations/colaboradores/RegrasEnviaRecebe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Index of the "Ação" column, the fifth both in the header labels and in the texts of mostraLinha;
// the three must agree.
constexpr int ColunaAcao = 4;

// Marks the window busy for a scope.
class Ocupado
{
public:
    // The destructor clears the mark, so it also falls when an exception leaves the scope. Levels
    // are not counted: a nested Ocupado on the same mark would clear it while the outer scope
    // still runs, which is why the callers test the mark before making one.
    explicit Ocupado(bool& marca) : marca_(marca) { marca_ = true; }
    ~Ocupado() { marca_ = false; }
    Ocupado(const Ocupado&) = delete;
    Ocupado& operator=(const Ocupado&) = delete;

private:
    bool& marca_;
};

} // namespace

TfEnviaRecebeColaborador::TfEnviaRecebeColaborador(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("fEnviaRecebeColaborador"));
    titulo_ = QApplication::applicationName();
    setWindowTitle(titulo_);
    montaTela();
    montaMenu();
    // Runs last because findChildren sees only the widgets that exist by now; one created later
    // would neither feed ShiftPressionado nor be watched for the double click.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TfEnviaRecebeColaborador::~TfEnviaRecebeColaborador() = default;

void TfEnviaRecebeColaborador::montaTela()
{
    resize(900, 600);
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->addWidget(CriaFaixaTitulo(QStringLiteral("Colaboradores"), this).painel);

    actEnviar = new QAction(QStringLiteral("&Enviar"), this);
    actEnviar->setObjectName(QStringLiteral("actEnviar"));
    actReceber = new QAction(QStringLiteral("&Receber"), this);
    actReceber->setObjectName(QStringLiteral("actReceber"));
    actAtualizaStatus = new QAction(QStringLiteral("Atualizar Status"), this);
    actAtualizaStatus->setObjectName(QStringLiteral("actAtualizaStatus"));
    ActSair = new QAction(QStringLiteral("&Fechar"), this);
    ActSair->setObjectName(QStringLiteral("ActSair"));
    principal->addWidget(BarraAcoes({actEnviar, actReceber, actAtualizaStatus, ActSair}, this));

    auto* filtros = new QGridLayout;
    filtros->setContentsMargins(8, 4, 8, 4);
    filtros->addWidget(new QLabel(QStringLiteral("Coletor:"), this), 0, 0);
    Label8 = new QLabel(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    filtros->addWidget(Label8, 0, 1, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Pesquisa:"), this), 1, 0);
    edPesquisa = new QLineEdit(this);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    filtros->addWidget(edPesquisa, 1, 1, 1, 3);
    // Builds one lookup line: a read-only box, filled by ChamaBusca and emptied by ApagaFiltro,
    // and its "..." button. depto is captured by value in the click handler, which runs after this
    // lambda is gone.
    const auto filtro = [this, filtros](int linha, const QString& rotulo, const char* nome, bool depto) {
        filtros->addWidget(new QLabel(rotulo + u':', this), linha, 0);
        auto* caixa = new QLineEdit(this);
        caixa->setObjectName(QLatin1String(nome));
        caixa->setReadOnly(true);
        filtros->addWidget(caixa, linha, 1, 1, 2);
        auto* busca = new QPushButton(QStringLiteral("..."), this);
        busca->setObjectName(QLatin1String(nome) + QStringLiteral("Busca"));
        // Push buttons in a QDialog are auto-default, so without this Enter in the search box
        // could press one of them and open a lookup.
        busca->setAutoDefault(false);
        busca->setFixedWidth(30);
        filtros->addWidget(busca, linha, 3);
        connect(busca, &QPushButton::clicked, this, [this, depto] { ChamaBusca(depto); });
        return caixa;
    };
    edDepto = filtro(2, Globais::RotuloDepto, "edDepto", true);
    edCCusto = filtro(3, Globais::RotuloCCusto, "edCCusto", false);
    auto* operacoes = new QHBoxLayout;
    const auto caixa = [this, operacoes](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(QLatin1String(nome));
        c->setChecked(true);
        operacoes->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this] { MontaListaColaboradores(); });
        return c;
    };
    ckInclusao = caixa("ckInclusao", QStringLiteral("Inclusão"));
    ckEdicao = caixa("ckEdicao", QStringLiteral("Edição"));
    ckExclusao = caixa("ckExclusao", QStringLiteral("Exclusão"));
    operacoes->addStretch();
    filtros->addLayout(operacoes, 4, 1, 1, 3);
    filtros->setColumnStretch(2, 1);
    principal->addLayout(filtros);

    auto* area = new QGridLayout;
    area->setContentsMargins(8, 0, 8, 8);
    lvFuncs = new QTreeWidget(this);
    lvFuncs->setObjectName(QStringLiteral("lvFuncs"));
    lvFuncs->setHeaderLabels({QStringLiteral("Colaborador"), QStringLiteral("Proximidade"),
                              QStringLiteral("Pis"), QStringLiteral("Ibutton"), QStringLiteral("Ação")});
    const int larguras[] = {250, 110, 120, 190, 100};
    for (int c = 0; c < 5; ++c)
        lvFuncs->setColumnWidth(c, larguras[c]);
    lvFuncs->setRootIsDecorated(false);
    lvFuncs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFuncs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFuncs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFuncs->setContextMenuPolicy(Qt::CustomContextMenu);
    area->addWidget(lvFuncs, 0, 0);

    pnAguarde = new QFrame(this);
    pnAguarde->setObjectName(QStringLiteral("pnAguarde"));
    pnAguarde->setFrameShape(QFrame::Panel);
    pnAguarde->setFrameShadow(QFrame::Raised);
    pnAguarde->setAutoFillBackground(true);
    pnAguarde->setFixedSize(320, 80);
    auto* layoutAguarde = new QVBoxLayout(pnAguarde);
    lbAguarde = new QLabel(pnAguarde);
    lbAguarde->setObjectName(QStringLiteral("lbAguarde"));
    lbAguarde->setAlignment(Qt::AlignCenter);
    pbAguarde = new QProgressBar(pnAguarde);
    layoutAguarde->addWidget(lbAguarde);
    layoutAguarde->addWidget(pbAguarde);
    pnAguarde->hide();
    area->addWidget(pnAguarde, 0, 0, Qt::AlignCenter);
    principal->addLayout(area, 1);

    // Each change of the search text restarts the 500 ms wait, so only a pause builds the list:
    // letters typed at 0, 200 and 400 ms give one build at about 900 ms.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TfEnviaRecebeColaborador::MontaListaColaboradores);
    connect(edPesquisa, &QLineEdit::textChanged, this, [this] { Timer1->start(); });
    connect(actEnviar, &QAction::triggered, this, &TfEnviaRecebeColaborador::actEnviarExecute);
    connect(actReceber, &QAction::triggered, this, &TfEnviaRecebeColaborador::actReceberExecute);
    connect(actAtualizaStatus, &QAction::triggered, this,
            &TfEnviaRecebeColaborador::actAtualizaStatusExecute);
    connect(ActSair, &QAction::triggered, this, &QDialog::reject);
    connect(lvFuncs, &QTreeWidget::itemSelectionChanged, this, &TfEnviaRecebeColaborador::lvFuncsSelectItem);
    // Follows changes of the check mark, which sits in column 0. The action text that aplicaAcao
    // writes in column 4 is passed over, and so are the writes of mostraLinha, made while
    // preenchendo_ is set.
    connect(lvFuncs, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int coluna) {
        if (coluna != 0 || preenchendo_)
            return;
        MarcacaoLista::PintaMarcacao(item);
        atualizaTitulo();
    });
}

void TfEnviaRecebeColaborador::montaMenu()
{
    pmAcao = new QMenu(this);
    pmAcao->setObjectName(QStringLiteral("pmAcao"));
    QMenu* acao = pmAcao->addMenu(QStringLiteral("Ação"));
    for (const QString& comando :
         {QStringLiteral("Inclusão"), QStringLiteral("Edição"), QStringLiteral("Exclusão")})
        acao->addAction(comando, this, [this, comando] { aplicaAcao(comando); });
    pmAcao->addSeparator();
    MarcacaoLista::AdicionaEntradas(pmAcao, lvFuncs,
                                    {QStringLiteral("Selecionar todos"), QStringLiteral("Desmarcar todos"),
                                     QStringLiteral("Inverter seleção")},
                                    [this] { atualizaTitulo(); });
    connect(lvFuncs, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmAcao->popup(lvFuncs->viewport()->mapToGlobal(p)); });
}

// The set-up waits for the first show because IdEmpresa and CodigoColetor are public fields that
// the caller can fill only after construction. Spontaneous shows, such as a restore from the
// minimised state, and shows after a successful set-up are skipped. When the set-up fails,
// colaboradores_ stays null and the next show made by the program tries again.
void TfEnviaRecebeColaborador::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (evento->spontaneous() || colaboradores_)
        return;
    try {
        RelogioEnviaRecebe relogio = RelogioEnviaRecebe::De(*dmDados->tbColetor);
        if (!CodigoColetor.isEmpty())
            relogio.codigoColetor = CodigoColetor;
        // Read now because relogio is moved into colaboradores_ right after, while the heading and
        // the action below still need the answer.
        const bool serial = relogio.serial();
        colaboradores_ = std::make_unique<ColaboradoresEnviaRecebe>(*dmDados, std::move(relogio), IdEmpresa);
        lvFuncs->headerItem()->setText(3, serial ? QStringLiteral("Ibutton") : QStringLiteral("Matrícula"));
        actAtualizaStatus->setVisible(serial);
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    colaboradores_->pai = this;
    colaboradores_->aoMudarLinha = [this](int i) {
        mostraLinha(i);
        QCoreApplication::processEvents();
    };
    colaboradores_->aoProgresso = [this](const QString& texto, int posicao, int maximo) {
        progresso(texto, posicao, maximo);
    };
    MontaListaColaboradores();
    MarcacaoLista::MarcaTodos(lvFuncs, MarcacaoLista::Modo::Marcar);
    atualizaTitulo();
}

// Keeps ShiftPressionado for lvFuncsSelectItem and aplicaAcao, and clears a filter on a double
// click in its read-only box. The events are then passed on, so the widgets still get their keys
// and clicks.
bool TfEnviaRecebeColaborador::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        ShiftPressionado = static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Shift;
    } else if (evento->type() == QEvent::KeyRelease) {
        ShiftPressionado = false;
    } else if (evento->type() == QEvent::MouseButtonDblClick && (objeto == edDepto || objeto == edCCusto)) {
        ApagaFiltro(objeto == edDepto);
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfEnviaRecebeColaborador::MontaListaColaboradores()
{
    // Messages are processed while the list is built or a command runs: a build asked
    // meanwhile (the search timer, a filter box) is dropped.
    if (!colaboradores_ || ocupado_)
        return;
    const Ocupado ocupado(ocupado_);
    // A maximum of 0 makes QProgressBar show a busy bar, since the number of rows is not known
    // until MontaLista returns.
    progresso(QStringLiteral("Aguarde"), 0, 0);
    FiltroEnviaRecebe filtro{edPesquisa->text(),      IdDeptoFiltro,         IdCCustoFiltro,
                             ckInclusao->isChecked(), ckEdicao->isChecked(), ckExclusao->isChecked()};
    try {
        linhas_ = colaboradores_->MontaLista(filtro);
    } catch (const ErroSistema& e) {
        progresso({}, 0, 0);
        Mensagens::erro(e.mensagem());
        return;
    }
    preenchendo_ = true;
    lvFuncs->clear();
    pbAguarde->setMaximum(int(linhas_.size()));
    for (int i = 0; i < linhas_.size(); ++i) {
        auto* item = new QTreeWidgetItem(lvFuncs);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        mostraLinha(i);
        pbAguarde->setValue(i + 1);
        QCoreApplication::processEvents();
    }
    preenchendo_ = false;
    ++construcoes_;
    progresso({}, 0, 0);
    atualizaTitulo();
}

// Copies linhas_[indice] to its item, check mark included, so a mark not yet stored by
// guardaMarcacoes is overwritten. An index without an item is ignored.
void TfEnviaRecebeColaborador::mostraLinha(int indice)
{
    QTreeWidgetItem* item = lvFuncs->topLevelItem(indice);
    if (!item)
        return;
    // The earlier value is put back rather than false: within a build the flag must stay set after
    // each row, while a call from aoMudarLinha outside a build finds it unset and leaves it so.
    const bool antes = std::exchange(preenchendo_, true);
    const LinhaEnviaRecebe& l = linhas_.at(indice);
    const QString textos[] = {l.nome, l.proximidade, l.pis, l.ibutton, l.acao};
    for (int c = 0; c < 5; ++c)
        item->setText(c, textos[c]);
    item->setIcon(0, ImagemDaLinha(*this, l.imagem));
    item->setCheckState(0, l.marcado ? Qt::Checked : Qt::Unchecked);
    MarcacaoLista::PintaMarcacao(item);
    preenchendo_ = antes;
}

void TfEnviaRecebeColaborador::atualizaTitulo()
{
    int marcados = 0;
    for (int i = 0; i < lvFuncs->topLevelItemCount(); ++i)
        marcados += lvFuncs->topLevelItem(i)->checkState(0) == Qt::Checked;
    setWindowTitle(RegrasEnviaRecebe::TituloSelecao(titulo_, marcados, lvFuncs->topLevelItemCount()));
}

void TfEnviaRecebeColaborador::lvFuncsSelectItem()
{
    if (ShiftPressionado && lvFuncs->currentItem())
        lvFuncs->currentItem()->setCheckState(0, Qt::Checked);
    atualizaTitulo();
}

// Must run before a send, because mostraLinha redraws the mark from marcado and would undo what
// the user checked. It pairs by index, so the list must not be sorted or lose items on its own.
void TfEnviaRecebeColaborador::guardaMarcacoes()
{
    for (int i = 0; i < linhas_.size(); ++i)
        linhas_[i].marcado = lvFuncs->topLevelItem(i)->checkState(0) == Qt::Checked;
}

// Changes the action of the checked rows when Shift is held, or else of the current row alone,
// checked or not: with rows 1 and 3 checked and row 2 current, Shift changes 1 and 3, no Shift
// changes 2. If an error comes midway, the rows already passed keep their new action.
void TfEnviaRecebeColaborador::aplicaAcao(const QString& comando)
{
    if (ocupado_)
        return;
    const bool shift = ShiftPressionado;
    try {
        for (int i = 0; i < linhas_.size(); ++i) {
            QTreeWidgetItem* item = lvFuncs->topLevelItem(i);
            if (shift ? item->checkState(0) != Qt::Checked : item != lvFuncs->currentItem())
                continue;
            linhas_[i].acao =
                RegrasEnviaRecebe::OperacaoDoMenu(comando, colaboradores_->NoRelogio(linhas_[i].pis));
            // Only this cell is written; mostraLinha would also reset the check mark to the stored
            // marcado.
            item->setText(ColunaAcao, linhas_[i].acao);
        }
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfEnviaRecebeColaborador::ChamaBusca(bool depto)
{
    const QString rotulo = depto ? Globais::RotuloDepto : Globais::RotuloCCusto;
    const QString nome = depto ? QStringLiteral("nomedepto") : QStringLiteral("nomeccusto");
    ArgumentosPesquisa pesquisa;
    pesquisa.Titulo = QStringLiteral("Pesquisa de ") + rotulo;
    pesquisa.Tabela = depto ? QStringLiteral("tbdepto") : QStringLiteral("tbccusto");
    pesquisa.Rotulos = {QStringLiteral("Descrição")};
    pesquisa.Campos = {nome, depto ? QStringLiteral("iddepto") : QStringLiteral("idccusto")};
    pesquisa.Limite = QStringLiteral("200");
    pesquisa.Conexao = dmDados->banco().connectionName();
    try {
        // Campos asks for the name and then the id, and the result is read in that order:
        // escolha[0] fills the box, escolha[1] the filter. Without an id both stay as they were;
        // the list is built anew in either case.
        const ResultadoPesquisa escolha = Rotinas::AbrePesquisa(pesquisa, this);
        if (escolha[1].isValid() && !escolha[1].isNull()) {
            (depto ? edDepto : edCCusto)->setText(escolha[0].toString());
            (depto ? IdDeptoFiltro : IdCCustoFiltro) = escolha[1].toInt();
        }
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
    MontaListaColaboradores();
}

void TfEnviaRecebeColaborador::ApagaFiltro(bool depto)
{
    (depto ? edDepto : edCCusto)->clear();
    (depto ? IdDeptoFiltro : IdCCustoFiltro) = 0;
    MontaListaColaboradores();
}

// An empty text hides the panel and the numbers are ignored. Otherwise events are processed at the
// end so that the panel is painted, which also lets the user's input through; the list build and
// executa hold ocupado_ for that reason.
void TfEnviaRecebeColaborador::progresso(const QString& texto, int posicao, int maximo)
{
    if (texto.isEmpty()) {
        pnAguarde->hide();
        return;
    }
    lbAguarde->setText(texto);
    pbAguarde->setMaximum(std::max(maximo, 0));
    pbAguarde->setValue(posicao);
    pnAguarde->show();
    pnAguarde->raise();
    QCoreApplication::processEvents();
}

// Common frame of the three commands: it refuses to start while another one or a build runs, turns
// an error into a message box and shows the box the command returns. The list is built again only
// when there was no box and reconstroi asks for it.
void TfEnviaRecebeColaborador::executa(const std::function<std::optional<Mensagens::Caixa>()>& comando,
                                       bool reconstroi)
{
    if (!colaboradores_ || ocupado_)
        return;
    std::optional<Mensagens::Caixa> caixa;
    {
        // The inner block ends the busy state before what follows; MontaListaColaboradores would
        // return at once if ocupado_ were still set.
        const Ocupado ocupado(ocupado_);
        try {
            caixa = comando();
        } catch (const ErroSistema& e) {
            caixa = Mensagens::Caixa{Mensagens::Tipo::Erro, {}, e.mensagem()};
        }
    }
    if (caixa)
        Mensagens::mostrar(*caixa);
    else if (reconstroi)
        MontaListaColaboradores();
}

void TfEnviaRecebeColaborador::actEnviarExecute()
{
    if (ocupado_ || !Mensagens::pergunta(QStringLiteral(
                        "Você tem certeza que deseja enviar a lista dos colaboradores para o REP?")))
        return;
    guardaMarcacoes();
    lvFuncs->clearSelection();
    // No rebuild after the send, so the rows stay as aoMudarLinha last drew them.
    executa([this] { return colaboradores_->Envia(linhas_); }, false);
}

void TfEnviaRecebeColaborador::actReceberExecute()
{
    executa([this] { return colaboradores_->Recebe(); }, true);
}

void TfEnviaRecebeColaborador::actAtualizaStatusExecute()
{
    executa([this] { return colaboradores_->AtualizaStatus(); }, true);
}
