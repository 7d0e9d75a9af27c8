/*
 * Runs the dialog in which the operator ticks employees, changes the operation planned for each
 * and exchanges them with one clock, or with several when IdColetor is 0. Showing it starts a
 * short timer that loads the rows through ListaColaboradoresREP and fills the clock list. The rows
 * live in linhas_, whose index matches the top-level row of lvColaboradoresRep, so both have to
 * change together. Sending first copies the ticks into linhas_, then EnvioColaboradores reports
 * back through callbacks by row index. Those callbacks may process events, so flags such as
 * enviando_ keep a rebuild from replacing the rows meanwhile.
 */
#include "operations/colaboradores/TfmColaboradoresREP.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/MotorBanco.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/ui/LarguraColunas.h"
#include "core/ui/MarcacaoLista.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "drivers/henry/prisma/DadosPrisma.h"
#include "operations/colaboradores/EnvioColaboradores.h"
#include "operations/colaboradores/ImagensLinha.h"
#include "operations/colaboradores/OperacoesLista.h"
#include "operations/colaboradores/RecebimentoColaboradores.h"
#include "platform/kernel7x/HamsterSimulado.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These positions must agree with the header labels in montaTela and with the order of textos in
// mostraLinha; moving a column means changing all three.
constexpr int ColunaMatricula = 1;
constexpr int ColunaVerifica = 5;
constexpr int ColunaOperacao = 6;
constexpr int ColunaResultado = 7;
constexpr int ColunaSituacao = 8;
constexpr int PapelImagem = Qt::UserRole + 1;

} // namespace

QString OperacaoDoComando(const QString& comando, const QString& atual, bool todosRelogios, bool comShift,
                          bool relogioTemPis)
{
    if (todosRelogios)
        return comando;
    // An inclusion is accepted when the clock lacks the PIS. If the PIS is already there, Shift
    // turns the request into Edicao, and without Shift the row keeps its operation: a row at
    // Exclusao stays at Exclusao.
    if (comando == Inclusao) {
        if (!relogioTemPis)
            return Inclusao;
        return comShift ? Edicao : atual;
    }
    // Edicao and Exclusao need an employee that the clock already has, so without the PIS the
    // command is ignored and the row keeps its operation.
    return relogioTemPis ? comando : atual;
}

TfHstEnvio& TfHstEnvio::Instancia(const QWidget& referencia)
{
    // QPointer becomes null when the window is destroyed, so a later call builds a new one instead
    // of returning a dangling reference.
    static QPointer<TfHstEnvio> instancia;
    if (!instancia) {
        instancia = new TfHstEnvio;
        // The window has no parent to delete it, so the application's shutdown signal does.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instancia.data(), &QObject::deleteLater);
        const QRect r = referencia.frameGeometry();
        // Lines up the right edges of both windows, at creation only, so a position the user picks
        // later is kept. With the reference at left 100 and 1000 wide, a 296 wide window goes to x
        // = 804.
        instancia->move(r.left() + r.width() - instancia->frameGeometry().width(), r.top());
    }
    return *instancia;
}

// Closing this window only hides it, since it is not set to delete on close; the text in Memo1
// survives until something clears it.
TfHstEnvio::TfHstEnvio() : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("fHstEnvio"));
    setWindowTitle(QStringLiteral("Histórico de envio"));
    resize(296, 407);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo1);
}

TfmColaboradoresREP::TfmColaboradoresREP(ServicosColaboradores servicos,
                                         std::function<void(QProgressBar*)> defineProgresso,
                                         QList<ItemRelogio> relogios, QWidget* pai)
    : QDialog(pai), servicos_(std::move(servicos)), defineProgresso_(std::move(defineProgresso)),
      relogios_(std::move(relogios)), Hamster1(std::make_unique<HamsterSimulado>())
{
    setObjectName(QStringLiteral("fmColaboradoresREP"));
    setWindowTitle(QApplication::applicationName());
    // A raw pointer to an object the dialog owns: whoever receives servicos_ must not use it after
    // the dialog is gone.
    servicos_.Hamster1 = Hamster1.get();
    // A confirmation supplied by the caller wins; the message box is the fallback, so confirma can
    // be called without a test from here on.
    if (!servicos_.confirma)
        servicos_.confirma = [](const QString& impressao) {
            return Mensagens::pergunta(TextoConfirmaCertificado(impressao));
        };
    lista_ = std::make_unique<ListaColaboradoresREP>(dmDados->banco().connectionName(),
                                                     MotorBanco::exige(Globais::TipoBanco));
    // Position and maximum both 0 make the bar show a busy indicator, as the list load reports
    // text without a count.
    lista_->aoProgresso = [this](const QString& texto) { progresso(texto, 0, 0); };
    montaTela();
    montaMenus();
    // The caller now holds a pointer to a widget of this dialog; done() takes it back.
    if (defineProgresso_)
        defineProgresso_(ProgressBar2);
    PageControl1->setCurrentIndex(1);
    // Key events go to the focused child and not to the dialog, so every child is watched to
    // follow Shift. This has to come after montaTela and montaMenus, because widgets created later
    // would not be covered.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Defined here because unique_ptr needs the complete types of what it deletes.
TfmColaboradoresREP::~TfmColaboradoresREP() = default;

void TfmColaboradoresREP::montaTela()
{
    resize(1000, 620);
    auto* principal = new QVBoxLayout(this);

    auto* cabecalho = new QHBoxLayout;
    auto* titulo = new QVBoxLayout;
    auto* lbTitulo = new QLabel(QStringLiteral("Lista de colaboradores no REP"), this);
    QFont fonte = lbTitulo->font();
    fonte.setPointSize(fonte.pointSize() + 4);
    fonte.setBold(true);
    lbTitulo->setFont(fonte);
    titulo->addWidget(lbTitulo);
    auto* linhaColetor = new QHBoxLayout;
    linhaColetor->addWidget(new QLabel(QStringLiteral("Coletor:"), this));
    Label8 = new QLabel(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    linhaColetor->addWidget(Label8, 1);
    titulo->addLayout(linhaColetor);
    cabecalho->addLayout(titulo, 1);

    auto* pesquisa = new QVBoxLayout;
    auto* linhaPesquisa = new QHBoxLayout;
    lbPesquisa = new QLabel(QStringLiteral("Pesquisa:"), this);
    lbPesquisa->setObjectName(QStringLiteral("lbPesquisa"));
    linhaPesquisa->addWidget(lbPesquisa);
    edPesquisa = new QLineEdit(this);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    edPesquisa->setMinimumWidth(260);
    linhaPesquisa->addWidget(edPesquisa);
    pesquisa->addLayout(linhaPesquisa);
    auto* filtros = new QHBoxLayout;
    // Connects clicked rather than toggled, so changing a box from code does not reload the list,
    // while a user's click does.
    const auto caixa = [this, filtros](const char* nome, const QString& texto, bool marcada) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(QLatin1String(nome));
        c->setChecked(marcada);
        filtros->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this] { AtualizaLista(); });
        return c;
    };
    ckInclusao = caixa("ckInclusao", Inclusao, true);
    ckEdicao = caixa("ckEdicao", Edicao, true);
    ckExclusao = caixa("ckExclusao", Exclusao, true);
    ckSodigitais = caixa("ckSodigitais", QStringLiteral("Apenas colaboradores com biometria"), false);
    pesquisa->addLayout(filtros);
    cabecalho->addLayout(pesquisa);
    principal->addLayout(cabecalho);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsEquipamentos = new QWidget;
    auto* layoutRelogios = new QVBoxLayout(tsEquipamentos);
    lvRelogios = new QTreeWidget(tsEquipamentos);
    lvRelogios->setObjectName(QStringLiteral("lvRelogios"));
    lvRelogios->setHeaderLabels({QStringLiteral("Equipamento"), QStringLiteral("Tipo de comunicação")});
    lvRelogios->setColumnWidth(0, 320);
    lvRelogios->setColumnWidth(1, 400);
    lvRelogios->setIconSize(QSize(32, 32));
    lvRelogios->setRootIsDecorated(false);
    lvRelogios->setContextMenuPolicy(Qt::CustomContextMenu);
    layoutRelogios->addWidget(lvRelogios);
    PageControl1->addTab(tsEquipamentos, QStringLiteral("Equipamentos"));

    auto* tsColaboradores = new QWidget;
    auto* layoutColaboradores = new QGridLayout(tsColaboradores);
    lvColaboradoresRep = new QTreeWidget(tsColaboradores);
    lvColaboradoresRep->setObjectName(QStringLiteral("lvColaboradoresRep"));
    lvColaboradoresRep->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Matrícula"),
                                         QStringLiteral("Proximidade"), QStringLiteral("PIS"),
                                         QStringLiteral("CPF"), QStringLiteral("Verifica Digital"),
                                         QStringLiteral("Operação"), QString(), QString()});
    // Eight widths for nine columns: the last one is sized by LarguraColunas, here and again in
    // mostraLinha as its text arrives.
    const int larguras[] = {230, 100, 80, 100, 100, 80, 60, 100};
    for (int c = 0; c < 8; ++c)
        lvColaboradoresRep->setColumnWidth(c, larguras[c]);
    // Titles and 20-digit matrículas whole; the result columns widen with what they show.
    LarguraColunas::ParaDigitos(lvColaboradoresRep->header(), ColunaMatricula, 20);
    LarguraColunas::CabecalhosInteiros(lvColaboradoresRep->header());
    // A stretched last section would take the leftover space and override the width computed for
    // its text.
    lvColaboradoresRep->header()->setStretchLastSection(false);
    lvColaboradoresRep->setRootIsDecorated(false);
    lvColaboradoresRep->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvColaboradoresRep->setSelectionMode(QAbstractItemView::SingleSelection);
    lvColaboradoresRep->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvColaboradoresRep->setContextMenuPolicy(Qt::CustomContextMenu);
    // sectionClicked is emitted only for clickable sections, and that signal is what reloads the
    // list from the header.
    lvColaboradoresRep->header()->setSectionsClickable(true);
    lvColaboradoresRep->header()->setSortIndicatorShown(false);
    layoutColaboradores->addWidget(lvColaboradoresRep, 0, 0);

    gdReferencias = new QTableWidget(0, 1, tsColaboradores);
    gdReferencias->setObjectName(QStringLiteral("gdReferencias"));
    gdReferencias->setHorizontalHeaderLabels({QStringLiteral("Códigos referência")});
    gdReferencias->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdReferencias->verticalHeader()->hide();
    gdReferencias->horizontalHeader()->setStretchLastSection(true);
    gdReferencias->setFixedSize(180, 140);
    gdReferencias->hide();
    // Shares grid cell 0,0 with the list, so it floats over the bottom right corner and showing or
    // hiding it does not resize the list.
    layoutColaboradores->addWidget(gdReferencias, 0, 0, Qt::AlignRight | Qt::AlignBottom);

    pnProgresso = new QFrame(tsColaboradores);
    pnProgresso->setObjectName(QStringLiteral("pnProgresso"));
    pnProgresso->setFrameShape(QFrame::Panel);
    pnProgresso->setFrameShadow(QFrame::Raised);
    pnProgresso->setAutoFillBackground(true);
    pnProgresso->setFixedSize(360, 80);
    auto* layoutProgresso = new QVBoxLayout(pnProgresso);
    lbProgresso = new QLabel(pnProgresso);
    lbProgresso->setObjectName(QStringLiteral("lbProgresso"));
    pbProgresso = new QProgressBar(pnProgresso);
    layoutProgresso->addWidget(lbProgresso);
    layoutProgresso->addWidget(pbProgresso);
    pnProgresso->hide();
    // Also in cell 0,0, centred over the list; progresso() raises it so that it is not covered by
    // its siblings.
    layoutColaboradores->addWidget(pnProgresso, 0, 0, Qt::AlignCenter);
    PageControl1->addTab(tsColaboradores, QStringLiteral("Colaboradores"));
    principal->addWidget(PageControl1, 1);

    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    principal->addWidget(lbStatus);
    CheckBox1 = new QCheckBox(QStringLiteral("Ao enviar colaborador, enviar também digitais"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    principal->addWidget(CheckBox1);

    auto* barra = new QHBoxLayout;
    const auto botao = [this, barra](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setToolTip(dica);
        // In a QDialog push buttons are auto-default, so Enter in the search box could press one
        // of them and, for instance, start a send.
        b->setAutoDefault(false);
        barra->addWidget(b);
        return b;
    };
    btEnviar = botao("btEnviar", QStringLiteral("&Enviar"), QStringLiteral("Incluir novo registro"));
    btReceber = botao("btReceber", QStringLiteral("Receber"), {});
    btFechar = botao("btFechar", QStringLiteral("&Fechar"), QStringLiteral("Fechar tela"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    barra->addWidget(ProgressBar1, 1);
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    barra->addWidget(ProgressBar2, 1);
    principal->addLayout(barra);

    // Fires once, 300 ms after the dialog is shown, which lets the window appear before the
    // database work begins.
    tmInicio = new QTimer(this);
    tmInicio->setSingleShot(true);
    tmInicio->setInterval(300);
    // Left repeating on purpose: tmPesquisaTimer stops it when it can act, and otherwise the next
    // tick tries again.
    tmPesquisa = new QTimer(this);
    tmPesquisa->setInterval(200);

    connect(btEnviar, &QPushButton::clicked, this, &TfmColaboradoresREP::actEnviarExecute);
    connect(btReceber, &QPushButton::clicked, this, &TfmColaboradoresREP::actRecebeExecute);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(tmInicio, &QTimer::timeout, this, [this] {
        AtualizaLista();
        MontaRelogios();
    });
    connect(tmPesquisa, &QTimer::timeout, this, &TfmColaboradoresREP::tmPesquisaTimer);
    // Each keystroke restarts the 200 ms count, so the reload waits for a pause: keys at 0 and 150
    // ms give one reload at about 350 ms. Text set from code does not emit textEdited.
    connect(edPesquisa, &QLineEdit::textEdited, this, [this] { tmPesquisa->start(); });
    connect(lvColaboradoresRep->header(), &QHeaderView::sectionClicked, this, [this] { AtualizaLista(); });
    connect(lvColaboradoresRep, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvColaboradoresRepClick(item); });
    connect(lvColaboradoresRep, &QTreeWidget::itemSelectionChanged, this,
            &TfmColaboradoresREP::lvColaboradoresRepSelectItem);
    // Repaints a row whose tick the user changed; preenchendo_ masks the changes made by
    // mostraLinha, which paints the row itself.
    connect(lvColaboradoresRep, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int coluna) {
        if (coluna == 0 && !preenchendo_)
            MarcacaoLista::PintaMarcacao(item);
    });
}

void TfmColaboradoresREP::montaMenus()
{
    pmColaboradores = new QMenu(this);
    pmColaboradores->setObjectName(QStringLiteral("pmColaboradores"));
    QMenu* operacao = pmColaboradores->addMenu(QStringLiteral("Operação"));
    // comando is captured by value because the action fires long after the loop variable is gone.
    for (const QString& comando : {Inclusao, Edicao, Exclusao})
        operacao->addAction(comando, this, [this, comando] { aplicaOperacao(comando); });
    QMenu* verifica = pmColaboradores->addMenu(QStringLiteral("Verifica digital"));
    for (const QString& valor : {QStringLiteral("Sim"), QStringLiteral("Não")})
        verifica->addAction(valor, this, [this, valor] { aplicaVerifica(valor); });
    pmColaboradores->addSeparator();
    // The bulk entries change ticks in the tree alone, so GuardaMarcacoes is handed over to copy
    // them into ListaCheck.
    MarcacaoLista::AdicionaEntradas(
        pmColaboradores, lvColaboradoresRep,
        {QStringLiteral("Selecionar todos"), QStringLiteral("Desmarcar todos"), QStringLiteral("Inverter seleção")},
        [this] { GuardaMarcacoes(); });
    pmRelogios = new QMenu(this);
    pmRelogios->setObjectName(QStringLiteral("pmRelogios"));
    // No callback here: the clock ticks are read straight from the tree when a send starts.
    MarcacaoLista::AdicionaEntradas(
        pmRelogios, lvRelogios,
        {QStringLiteral("Marcar todos"), QStringLiteral("Desmarcar todos"), QStringLiteral("Inverter seleção")});
    // For item views the position is relative to the viewport, not to the widget with its header,
    // hence the mapping through viewport().
    connect(lvColaboradoresRep, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        pmColaboradores->popup(lvColaboradoresRep->viewport()->mapToGlobal(p));
    });
    connect(lvRelogios, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmRelogios->popup(lvRelogios->viewport()->mapToGlobal(p)); });
}

// IdColetor must be set before the dialog is shown, since the visible tabs and the first load
// depend on it.
void TfmColaboradoresREP::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Spontaneous events come from the window system, such as a restore after minimising, and must
    // not reload the list over the user's changes.
    if (evento->spontaneous())
        return;
    btReceber->setVisible(dmDados->tbColetor->texto(QStringLiteral("tipoequipamento")) != Modelo::MDREP);
    // Choosing clocks makes sense only with no fixed clock. Hiding the tab does not empty
    // lvRelogios, which still supplies the target of the send.
    PageControl1->setTabVisible(0, IdColetor == 0);
    tmInicio->start();
}

// Accepting, rejecting and closing the visible dialog all pass through here, so the caller's
// pointer to ProgressBar2 is withdrawn before the widget can be destroyed. The callback must
// accept nullptr.
void TfmColaboradoresREP::done(int resultado)
{
    if (defineProgresso_)
        defineProgresso_(nullptr);
    QDialog::done(resultado);
}

bool TfmColaboradoresREP::eventFilter(QObject* objeto, QEvent* evento)
{
    // Keeps the Shift state that the click and menu handlers read. The flag is set when Shift is
    // the sole modifier, and releasing a key clears it. Events are still passed on, so the widgets
    // behave as usual.
    if (evento->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(evento)->modifiers() == Qt::ShiftModifier)
            ShiftPressionado = true;
    } else if (evento->type() == QEvent::KeyRelease) {
        ShiftPressionado = false;
    } else if (evento->type() == QEvent::MouseButtonDblClick && objeto == lbPesquisa) {
        gravaSql();
    }
    return QDialog::eventFilter(objeto, evento);
}

// Reloads the rows from the current filters. On an error, or when the load returns false, linhas_
// and the tree both stay as they were, and therefore still match.
void TfmColaboradoresREP::AtualizaLista()
{
    // Timers and clicks can get here while events are processed in the middle of a load or a send.
    // Replacing linhas_ then would make the row indexes reported by the send point to other
    // employees.
    if (enviando_ || lista_->EmAtualizacao())
        return;
    ListaColaboradoresREP& l = *lista_;
    if (IdColetor != 0) {
        l.DefineRelogio(*dmDados->tbColetor);
    } else {
        l.IdColetor = 0;
    }
    l.IdEmpresa = IdEmpresa;
    l.filtro = {edPesquisa->text(), ckSodigitais->isChecked(), ckInclusao->isChecked(), ckEdicao->isChecked(),
                ckExclusao->isChecked()};
    try {
        if (!l.AtualizaLista())
            return;
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    ++construcoes_;
    // linhas_ is replaced before the tree is filled, because mostraLinha reads its texts from it.
    linhas_ = l.Linhas();
    preencheLinhas();
    lbStatus->setText(l.Status());
    // Empty text hides the panel that the load messages brought up.
    progresso({}, 0, 0);
}

// Creates one item per entry of linhas_, in the same order. Updates are off meanwhile so that a
// long list is not repainted row by row.
void TfmColaboradoresREP::preencheLinhas()
{
    preenchendo_ = true;
    lvColaboradoresRep->setUpdatesEnabled(false);
    lvColaboradoresRep->clear();
    for (int i = 0; i < linhas_.size(); ++i) {
        // Passing the tree as parent appends the item at once, which mostraLinha relies on to find
        // it at index i.
        auto* item = new QTreeWidgetItem(lvColaboradoresRep);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(ColunaVerifica, Qt::AlignCenter);
        mostraLinha(i);
    }
    lvColaboradoresRep->setUpdatesEnabled(true);
    preenchendo_ = false;
}

// Copies linhas_[indice] to its tree row, tick included, so a tick changed only in the tree is
// overwritten. Used both for the first fill and for each row the send reports.
void TfmColaboradoresREP::mostraLinha(int indice)
{
    QTreeWidgetItem* item = lvColaboradoresRep->topLevelItem(indice);
    if (!item)
        return;
    // The former value is restored instead of false: during preencheLinhas it is already true, and
    // clearing it after the first row would let the remaining items trigger itemChanged handling.
    const bool antes = std::exchange(preenchendo_, true);
    const LinhaColaborador& l = linhas_.at(indice);
    const QString textos[] = {l.nome,     l.matricula, l.proximidade, l.pis, l.cpf, l.verificaDigital,
                              l.operacao, l.resultado, l.situacao};
    for (int c = 0; c < 9; ++c)
        item->setText(c, textos[c]);
    for (const int c : {ColunaResultado, ColunaSituacao})
        LarguraColunas::ParaTexto(lvColaboradoresRep->header(), c, textos[c]);
    item->setIcon(0, ImagemDaLinha(*this, l.imagem));
    item->setData(0, PapelImagem, l.imagem);
    item->setCheckState(0, l.marcado ? Qt::Checked : Qt::Unchecked);
    MarcacaoLista::PintaMarcacao(item);
    preenchendo_ = antes;
}

// Turns Shift+click into a range. Every click on a row moves the anchor: click row 3, Shift+click
// row 7 passes 3 and 7, and a further Shift+click on row 9 passes 7 and 9.
void TfmColaboradoresREP::lvColaboradoresRepClick(QTreeWidgetItem* item)
{
    const int linha = lvColaboradoresRep->indexOfTopLevelItem(item);
    if (linha < 0)
        return;
    if (ShiftPressionado)
        MarcacaoLista::InverteFaixa(lvColaboradoresRep, UltimaLinha, linha);
    UltimaLinha = linha;
}

void TfmColaboradoresREP::lvColaboradoresRepSelectItem()
{
    QTreeWidgetItem* item = lvColaboradoresRep->currentItem();
    // Emptied before the query, so a failure or a lost selection leaves no codes of the previous
    // employee; with no rows the grid is then hidden.
    gdReferencias->setRowCount(0);
    if (item) {
        try {
            const Dataset& codigos =
                Prisma::Abre(*dmDados->qyCodReferencia,
                             {{"pmatricula", item->text(1)},
                              {"pidcolaborador",
                               linhas_.at(lvColaboradoresRep->indexOfTopLevelItem(item)).idcolaborador}});
            for (int i = 0; i < codigos.registros(); ++i) {
                // The query comes back as a const reference, but moving to record i, from which
                // texto() reads, needs a mutable one.
                const_cast<Dataset&>(codigos).irPara(i);
                gdReferencias->insertRow(i);
                gdReferencias->setItem(i, 0,
                                       new QTableWidgetItem(codigos.texto(QStringLiteral("codigoref"))));
            }
        } catch (const ErroSistema& e) {
            Mensagens::erro(e.mensagem());
        }
    }
    gdReferencias->setVisible(gdReferencias->rowCount() > 0);
}

// Looks the PIS up among the records of the clock at tbColetor's current position, so the answer
// means something only when the dialog has a fixed clock. It opens tbColabREP again on each call,
// once per row in aplicaOperacao.
bool TfmColaboradoresREP::relogioTemPis(const QString& pis) const
{
    const Dataset& colabRep = Prisma::Abre(
        *dmDados->tbColabREP,
        {{"ppis", pis},
         {"pcodigocoletor", QString::number(dmDados->tbColetor->inteiro(QStringLiteral("idcoletor")))}});
    return !colabRep.vazio();
}

// Shift has two effects here: it takes part in choosing the target rows and it lets Inclusao
// become Edicao. If a query fails midway, the rows already handled keep their new operation.
void TfmColaboradoresREP::aplicaOperacao(const QString& comando)
{
    const bool shift = ShiftPressionado;
    try {
        for (const int i : MarcacaoLista::LinhasAlvo(lvColaboradoresRep, shift)) {
            QTreeWidgetItem* item = lvColaboradoresRep->topLevelItem(i);
            // With all clocks the query is skipped, since OperacaoDoComando then returns the
            // command without looking at this value.
            const bool temPis = IdColetor != 0 && relogioTemPis(linhas_[i].pis);
            // The row data and the cell are updated as a pair: the send works from linhas_, and
            // the user sees the cell.
            linhas_[i].operacao =
                OperacaoDoComando(comando, linhas_[i].operacao, IdColetor == 0, shift, temPis);
            item->setText(ColunaOperacao, linhas_[i].operacao);
        }
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfmColaboradoresREP::aplicaVerifica(const QString& valor)
{
    for (const int i : MarcacaoLista::LinhasAlvo(lvColaboradoresRep, ShiftPressionado)) {
        linhas_[i].verificaDigital = valor;
        lvColaboradoresRep->topLevelItem(i)->setText(ColunaVerifica, valor);
    }
}

// Matches by idcolaborador, not by position, so ListaCheck may be in another order than the rows.
// An employee absent from ListaCheck is passed over.
void TfmColaboradoresREP::GuardaMarcacoes()
{
    for (int i = 0; i < lvColaboradoresRep->topLevelItemCount() && i < linhas_.size(); ++i) {
        const QTreeWidgetItem* item = lvColaboradoresRep->topLevelItem(i);
        for (TListaCheck& marca : lista_->ListaCheck) {
            if (marca.idcolaborador == linhas_[i].idcolaborador) {
                marca.marcado = item->checkState(0) == Qt::Checked;
                break;
            }
        }
    }
}

void TfmColaboradoresREP::MontaRelogios()
{
    lvRelogios->clear();
    for (const ItemRelogio& r : std::as_const(relogios_)) {
        auto* item = new QTreeWidgetItem(lvRelogios, {r.caption, r.tipoComunicacao});
        item->setIcon(0, r.icone);
        item->setData(0, Qt::UserRole, r.idcoletor);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // With a fixed clock only that one starts ticked, and its tab is hidden, so
        // actEnviarExecute finds the single target the same way as a hand-made choice.
        item->setCheckState(0, IdColetor == 0 || r.idcoletor == IdColetor ? Qt::Checked : Qt::Unchecked);
    }
}

void TfmColaboradoresREP::tmPesquisaTimer()
{
    // Tested before the timer is stopped: during a load the timer keeps running and the search is
    // tried again 200 ms later instead of being lost.
    if (lista_->EmAtualizacao())
        return;
    tmPesquisa->stop();
    AtualizaLista();
}

// Collects the ticked clocks and rows, wires the callbacks of the send to the widgets and runs it,
// restoring the buttons at the end.
void TfmColaboradoresREP::actEnviarExecute()
{
    QList<int> relogios;
    for (int i = 0; i < lvRelogios->topLevelItemCount(); ++i)
        if (lvRelogios->topLevelItem(i)->checkState(0) == Qt::Checked)
            relogios << lvRelogios->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    // Clicks change only the tree, so the ticks are copied to linhas_ now. This needs one tree row
    // for each entry, which preencheLinhas provides.
    for (int i = 0; i < linhas_.size(); ++i)
        linhas_[i].marcado = lvColaboradoresRep->topLevelItem(i)->checkState(0) == Qt::Checked;
    EnvioColaboradores envio(*dmDados, linhas_, IdColetor == 0);
    envio.pai = this;
    envio.PausaMs = PausaEnvioMs;
    envio.EnviarDigitais = CheckBox1->isChecked();
    envio.Servicos = servicos_;
    envio.IdEmpresa = IdEmpresa;
    envio.aoMudarLinha = [this](int i) {
        mostraLinha(i);
        if (QTreeWidgetItem* item = lvColaboradoresRep->topLevelItem(i))
            lvColaboradoresRep->scrollToItem(item);
    };
    envio.aoStatus = [this](const QString& texto) { lbStatus->setText(texto); };
    envio.aoProgresso = [this](int posicao, int maximo, bool visivel) {
        ProgressBar1->setVisible(visivel);
        // The maximum goes first because QProgressBar ignores a value outside its range: position
        // 50 would be dropped while the maximum was still 10.
        ProgressBar1->setMaximum(maximo);
        ProgressBar1->setValue(posicao);
    };
    envio.aoProgressoLinhas = [this](int posicao, int maximo) {
        ProgressBar2->setMaximum(maximo);
        ProgressBar2->setValue(posicao);
    };
    envio.aoPainel = [this](const QString& texto, int posicao, int maximo) {
        progresso(texto, posicao, maximo);
    };
    // Only a send to all clocks keeps a history; with a fixed clock aoHistorico is left unset.
    if (IdColetor == 0) {
        envio.aoHistorico = [this](const QString& linha) {
            TfHstEnvio::Instancia(*this).Memo1->appendPlainText(linha);
        };
    }
    // Only once the start checks pass does the history window show and clear.
    const auto inicio = [this] {
        if (IdColetor == 0) {
            TfHstEnvio& historico = TfHstEnvio::Instancia(*this);
            historico.Memo1->clear();
            historico.show();
        }
        // Events handled during the send could otherwise start a second send or a receive on top
        // of it.
        btEnviar->setEnabled(false);
        btReceber->setEnabled(false);
    };
    envio.aoIniciar = inicio;
    // Set before Envia because its callbacks can already process events. ErroSistema is caught
    // here so that the state below is restored after a failed send too.
    enviando_ = true;
    try {
        envio.Envia(relogios);
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
    enviando_ = false;
    ProgressBar1->hide();
    btEnviar->setEnabled(true);
    btReceber->setEnabled(true);
    // Must follow the reset of enviando_, or AtualizaLista would return at once and the received
    // data would not appear.
    if (envio.Recebido)
        AtualizaLista();
}

void TfmColaboradoresREP::actRecebeExecute()
{
    RecebimentoColaboradores recebimento(*dmDados, servicos_, IdEmpresa);
    recebimento.pai = this;
    recebimento.aoProgresso = [this](const QString& texto, int posicao, int maximo) {
        progresso(texto, posicao, maximo);
    };
    // The list is reloaded only when Recebe returns true; otherwise the rows and any unsent
    // changes in them stay.
    if (recebimento.Recebe())
        AtualizaLista();
}

// Shows the panel over the list, or hides it when texto is empty.
void TfmColaboradoresREP::progresso(const QString& texto, int posicao, int maximo)
{
    if (texto.isEmpty()) {
        pnProgresso->hide();
        return;
    }
    lbProgresso->setText(texto);
    // A maximum of 0, or a negative one raised to 0, gives the busy indicator; a positive one
    // gives a normal bar.
    pbProgresso->setMaximum(std::max(maximo, 0));
    pbProgresso->setValue(posicao);
    pnProgresso->show();
    pnProgresso->raise();
    // Lets the panel paint during work that blocks the event loop. It also lets clicks and timers
    // in, which is why AtualizaLista checks for a load or send in progress.
    QCoreApplication::processEvents();
}

// Reached by double-clicking the search label: saves the SQL currently held by qySQL for
// inspection.
void TfmColaboradoresREP::gravaSql()
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an earlier sql.sql intact. The name is simply appended, so PastaSistema has to end
    // with a separator.
    QSaveFile arquivo(Globais::PastaSistema + QStringLiteral("sql.sql"));
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(dmDados->qySQL->sql().toUtf8()) < 0 ||
        !arquivo.commit())
        Mensagens::erro(QStringLiteral("Não foi possível gravar ") + arquivo.fileName() +
                        QStringLiteral(": ") + arquivo.errorString());
}
