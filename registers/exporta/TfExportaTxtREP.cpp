/*
 * Shows the employees that match a search, department and cost centre, lets the user mark rows and
 * change their operation and fingerprint check, and writes the marked ones to the files of a clock
 * model. AtualizaLista fills linhas_ and the tree together, and the other methods rely on row i of
 * the tree being linhas_[i]. The event filter keeps the Shift state that the clicks and the
 * context menu read. Exportar then validates the folder, confirms overwriting, builds the files in
 * memory and only afterwards writes them.
 */
#include "registers/exporta/TfExportaTxtREP.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/MotorBanco.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/MarcacaoLista.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/ui/pesquisa/AbrePesquisa.h"
#include "core/util/Erros.h"
#include "core/util/Rotinas.h"
#include "drivers/henry/prisma/DadosPrisma.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Positions in the header labels set by montaTela, counted from 0. Moving a column there means
// changing these too, or the menu commands write their text into the wrong cell.
constexpr int ColunaVerifica = 5;
constexpr int ColunaOperacao = 6;

QPushButton* Botao(const char* nome, const QString& texto, QWidget* pai)
{
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QLatin1String(nome));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the search
    // field would then press one of them.
    botao->setAutoDefault(false);
    return botao;
}

QLineEdit* Campo(const char* nome, QWidget* pai)
{
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(QLatin1String(nome));
    return campo;
}

QString Sim(bool sim)
{
    return sim ? QStringLiteral("Sim") : QStringLiteral("Não");
}

} // namespace

// The order matters: montaMenu connects to lvColaboradoresRep, which montaTela creates.
TfExportaTxtREP::TfExportaTxtREP(TdmDados& dados, QWidget* pai) : QDialog(pai), dados_(dados)
{
    setObjectName(QStringLiteral("fExportaTxtREP"));
    setWindowTitle(QApplication::applicationName());
    montaTela();
    montaMenu();
}

void TfExportaTxtREP::montaTela()
{
    resize(860, 560);
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 8);
    principal->addWidget(CriaFaixaTitulo(QStringLiteral("Exportar Arquivo Texto para Relógio"), this).painel);

    edSalvarEm = Campo("edSalvarEm", this);
    btSalvarEm = Botao("btSalvarEm", QStringLiteral("Salvar em..."), this);
    cbModelo = new QComboBox(this);
    cbModelo->setObjectName(QStringLiteral("cbModelo"));
    // The items are added in the order of FormatosUSB, because Exportar uses the combo's current
    // index to look up the format. Sorting or filtering the combo would pick another model's
    // layout.
    for (const FormatoUSB& f : FormatosUSB())
        cbModelo->addItem(f.item);
    edPesquisa = Campo("edPesquisa", this);
    edDepto = Campo("edDepto", this);
    btDepto = Botao("btDepto", QStringLiteral("..."), this);
    edCCusto = Campo("edCCusto", this);
    btCCusto = Botao("btCCusto", QStringLiteral("..."), this);
    // The text of these two fields only mirrors iddepto_ and idccusto_, so it can't be typed.
    // Delete and double click reach limpa through the event filter, which resets text and id
    // together.
    for (QLineEdit* campo : {edDepto, edCCusto}) {
        campo->setReadOnly(true);
        campo->setToolTip(QStringLiteral("Duplo clique ou Delete para limpar"));
        campo->installEventFilter(this);
    }
    for (QPushButton* b : {btDepto, btCCusto})
        b->setFixedWidth(30);

    auto* campos = new QGridLayout;
    campos->setContentsMargins(8, 4, 8, 4);
    campos->addWidget(btSalvarEm, 0, 0);
    campos->addWidget(edSalvarEm, 0, 1, 1, 4);
    campos->addWidget(new QLabel(QStringLiteral("Modelo de Equipamento"), this), 1, 0);
    campos->addWidget(cbModelo, 1, 1);
    campos->addWidget(new QLabel(QStringLiteral("Pesquisa:"), this), 1, 3);
    campos->addWidget(edPesquisa, 1, 4);
    // Adds one row made of a label, a field that stretches and its small button, the last two
    // spanning grid columns 1 to 4.
    const auto escolha = [&](int linha, const QString& rotulo, QLineEdit* campo, QPushButton* botao) {
        campos->addWidget(new QLabel(rotulo, this), linha, 0);
        auto* caixa = new QHBoxLayout;
        caixa->addWidget(campo, 1);
        caixa->addWidget(botao);
        campos->addLayout(caixa, linha, 1, 1, 4);
    };
    escolha(2, Globais::RotuloDepto, edDepto, btDepto);
    escolha(3, Globais::RotuloCCusto, edCCusto, btCCusto);
    campos->setColumnStretch(1, 1);
    campos->setColumnStretch(4, 1);
    principal->addLayout(campos);

    lvColaboradoresRep = new QTreeWidget(this);
    lvColaboradoresRep->setObjectName(QStringLiteral("lvColaboradoresRep"));
    lvColaboradoresRep->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Matrícula"),
                                         QStringLiteral("Proximidade"), QStringLiteral("CPF"), QStringLiteral("PIS"),
                                         QStringLiteral("Verifica Digital"), QStringLiteral("Operação")});
    const int larguras[] = {200, 180, 80, 100, 100, 95, 70};
    for (int c = 0; c < 7; ++c)
        lvColaboradoresRep->setColumnWidth(c, larguras[c]);
    lvColaboradoresRep->setRootIsDecorated(false);
    lvColaboradoresRep->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvColaboradoresRep->setSelectionMode(QAbstractItemView::SingleSelection);
    lvColaboradoresRep->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key events arrive at the tree while it has the focus, so this filter is what lets
    // eventFilter follow Shift during marking.
    lvColaboradoresRep->installEventFilter(this);
    lvColaboradoresRep->viewport()->installEventFilter(this);
    auto* lista = new QVBoxLayout;
    lista->setContentsMargins(8, 0, 8, 0);
    lista->addWidget(lvColaboradoresRep);
    principal->addLayout(lista, 1);

    btExportar = Botao("btExportar", QStringLiteral("&Exportar"), this);
    btExportar->setToolTip(QStringLiteral("Exportar (F3)"));
    btCancelar = Botao("btCancelar", QStringLiteral("&Cancelar"), this);
    auto* botoes = new QHBoxLayout;
    botoes->setContentsMargins(8, 0, 8, 0);
    botoes->addStretch();
    botoes->addWidget(btExportar);
    botoes->addWidget(btCancelar);
    principal->addLayout(botoes);
    // The action belongs to the dialog rather than to a button, so F3 exports whichever field has
    // the focus.
    auto* f3 = new QAction(this);
    f3->setShortcut(Qt::Key_F3);
    addAction(f3);

    // Each change in the search text restarts this single-shot timer, so the query runs 200 ms
    // after the last one. Five letters typed 50 ms apart cause one query, about 400 ms after the
    // first letter.
    tmPesquisa = new QTimer(this);
    tmPesquisa->setSingleShot(true);
    tmPesquisa->setInterval(200);

    connect(btSalvarEm, &QPushButton::clicked, this, [this] {
        const QString pasta = Rotinas::SelecionaPasta(this, QStringLiteral("Selecione a pasta desejada"));
        if (!pasta.isEmpty())
            edSalvarEm->setText(pasta);
    });
    connect(btDepto, &QPushButton::clicked, this, &TfExportaTxtREP::escolheDepto);
    connect(btCCusto, &QPushButton::clicked, this, &TfExportaTxtREP::escolheCCusto);
    connect(edPesquisa, &QLineEdit::textChanged, tmPesquisa, qOverload<>(&QTimer::start));
    connect(tmPesquisa, &QTimer::timeout, this, &TfExportaTxtREP::AtualizaLista);
    connect(lvColaboradoresRep, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { clique(item); });
    connect(btExportar, &QPushButton::clicked, this, &TfExportaTxtREP::Exportar);
    connect(f3, &QAction::triggered, this, &TfExportaTxtREP::Exportar);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds the context menu of the list. The lambdas capture the command or the flag by value
// because they run long after the loop variable is gone.
void TfExportaTxtREP::montaMenu()
{
    pmColaboradores = new QMenu(this);
    pmColaboradores->setObjectName(QStringLiteral("pmColaboradores"));
    QMenu* operacao = pmColaboradores->addMenu(QStringLiteral("Operação"));
    for (const QString& comando : {QStringLiteral("Inclusão"), QStringLiteral("Edição"), QStringLiteral("Exclusão")})
        operacao->addAction(comando, this, [this, comando] { aplicaOperacao(comando); });
    QMenu* verifica = pmColaboradores->addMenu(QStringLiteral("Verifica digital"));
    for (const bool sim : {true, false})
        verifica->addAction(Sim(sim), this, [this, sim] { aplicaVerifica(sim); });
    pmColaboradores->addSeparator();
    MarcacaoLista::AdicionaEntradas(
        pmColaboradores, lvColaboradoresRep,
        {QStringLiteral("Selecionar todos"), QStringLiteral("Desmarcar todos"), QStringLiteral("Inverter seleção")});
    // For a scroll area such as the tree the requested position is in viewport coordinates, so it
    // is mapped from the viewport and not from the tree, which would shift the menu by the
    // header's height.
    connect(lvColaboradoresRep, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        pmColaboradores->popup(lvColaboradoresRep->viewport()->mapToGlobal(p));
    });
}

// Loads the list when the program shows the dialog. Spontaneous show events come from the window
// system, for instance when a minimized window is restored; reloading then would discard the marks
// and edited operations.
void TfExportaTxtREP::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (!evento->spontaneous())
        AtualizaLista();
}

// Watches events without consuming them: the base class result is returned, so the widgets still
// handle their keys and clicks. Shift counts only when it is the sole modifier, so Ctrl+Shift does
// not set the flag.
bool TfExportaTxtREP::eventFilter(QObject* objeto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::KeyPress: {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->modifiers() == Qt::ShiftModifier)
            ShiftPressionado = true;
        if (tecla->key() == Qt::Key_Delete && (objeto == edDepto || objeto == edCCusto))
            limpa(static_cast<QLineEdit*>(objeto));
        break;
    }
    case QEvent::KeyRelease:
        ShiftPressionado = false;
        break;
    case QEvent::MouseButtonDblClick:
        if (objeto == edDepto || objeto == edCCusto)
            limpa(static_cast<QLineEdit*>(objeto));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(objeto, evento);
}

// Reads the rows for the current search text and ids and rebuilds the tree from them. Marks and
// edits made in the previous list are lost, since each new row starts marked and with the values
// just read.
void TfExportaTxtREP::AtualizaLista()
{
    // A search still waiting on the timer is covered by this refresh and would otherwise run the
    // same query again.
    tmPesquisa->stop();
    try {
        // If the read throws, the assignment does not happen, so linhas_ and the tree both keep
        // the old rows and still match each other.
        linhas_ = LeColaboradoresUSB(dados_.banco(), MotorBanco::exige(Globais::TipoBanco),
                                     {edPesquisa->text(), iddepto_, idccusto_});
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    lvColaboradoresRep->clear();
    for (const ColaboradorUSB& c : std::as_const(linhas_)) {
        auto* item = new QTreeWidgetItem(lvColaboradoresRep, {c.nome, c.matricula, c.proximidade, c.cpf, c.pis,
                                                              Sim(c.verificaDigital), c.operacao});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
    }
    // The old anchor may lie beyond the end of the new list, so a Shift click after a refresh
    // starts from the first row.
    UltimaLinha = 0;
}

void TfExportaTxtREP::escolheDepto()
{
    ArgumentosPesquisa a;
    a.Titulo = QStringLiteral("Pesquisa de ") + Globais::RotuloDepto;
    a.Rotulos = {Globais::RotuloDepto, QStringLiteral("Código de exportação")};
    // The results come back in the order of these fields, so r[0] is the name and r[2] the id. The
    // id has no caption in Rotulos and must stay last for the two to line up.
    a.Campos = {QStringLiteral("nomedepto"), QStringLiteral("codigoexporta"), QStringLiteral("iddepto")};
    a.Tabela = QStringLiteral("tbdepto");
    a.Limite = QStringLiteral("200");
    a.Conexao = dados_.banco().connectionName();
    try {
        const ResultadoPesquisa r = Rotinas::AbrePesquisa(a, this);
        // Without an id nothing was chosen; the earlier department and the list stay as they are.
        if (!r[2].isValid() || r[2].isNull())
            return;
        iddepto_ = r[2].toInt();
        edDepto->setText(r[0].toString());
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    AtualizaLista();
}

void TfExportaTxtREP::escolheCCusto()
{
    ArgumentosPesquisa a;
    a.Titulo = QStringLiteral("Pesquisa de ") + Globais::RotuloCCusto;
    a.Rotulos = {Globais::RotuloCCusto};
    a.Campos = {QStringLiteral("nomeccusto"), QStringLiteral("idccusto")};
    a.Tabela = QStringLiteral("tbccusto");
    // Limits the search to cost centres of the current company. With two fields only, the id is at
    // r[1] here, not r[2] as in escolheDepto.
    a.Filtro = QStringLiteral("idempresa = %1").arg(Globais::IdEmpresaAtual);
    a.Limite = QStringLiteral("200");
    a.Conexao = dados_.banco().connectionName();
    try {
        const ResultadoPesquisa r = Rotinas::AbrePesquisa(a, this);
        if (!r[1].isValid() || r[1].isNull())
            return;
        idccusto_ = r[1].toInt();
        edCCusto->setText(r[0].toString());
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    AtualizaLista();
}

// Returns one filter to 0, its starting value, and reloads. Any field other than edDepto is taken
// as the cost centre, so callers must pass one of these two.
void TfExportaTxtREP::limpa(QLineEdit* campo)
{
    campo->clear();
    (campo == edDepto ? iddepto_ : idccusto_) = 0;
    AtualizaLista();
}

// With Shift held, inverts the marks over the range between the previous click and this one. The
// anchor moves after that: a click on row 2, then Shift clicks on 5 and 8, give the ranges 2 to 5
// and 5 to 8.
void TfExportaTxtREP::clique(QTreeWidgetItem* item)
{
    const int linha = lvColaboradoresRep->indexOfTopLevelItem(item);
    if (linha < 0)
        return;
    if (ShiftPressionado)
        MarcacaoLista::InverteFaixa(lvColaboradoresRep, UltimaLinha, linha);
    UltimaLinha = linha;
}

// Tells whether tbColabREP has a row for this PIS on the clock at which tbColetor stands. With
// that dataset closed or empty there is no clock to ask about, and the answer is false.
bool TfExportaTxtREP::relogioTemPis(const QString& pis) const
{
    const Dataset& coletor = *dados_.tbColetor;
    if (!coletor.ativo() || coletor.vazio())
        return false;
    const Dataset& colabRep =
        Prisma::Abre(*dados_.tbColabREP,
                     {{"ppis", pis}, {"pcodigocoletor", QString::number(coletor.inteiro(QStringLiteral("idcoletor")))}});
    return !colabRep.vazio();
}

// Sets the operation of the target rows, which LinhasAlvo picks from the tree and the Shift state;
// OperacaoUSB derives the new value from the command and the row's current one. Memory and cell
// change together, so rows done before an error keep their new operation in both.
void TfExportaTxtREP::aplicaOperacao(const QString& comando)
{
    const bool shift = ShiftPressionado;
    try {
        for (const int i : MarcacaoLista::LinhasAlvo(lvColaboradoresRep, shift)) {
            // The lookup costs a query per row and is skipped under Shift, where temPis is simply
            // false.
            const bool temPis = !shift && relogioTemPis(linhas_[i].pis);
            linhas_[i].operacao = OperacaoUSB(comando, linhas_[i].operacao, shift, temPis);
            lvColaboradoresRep->topLevelItem(i)->setText(ColunaOperacao, linhas_[i].operacao);
        }
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfExportaTxtREP::aplicaVerifica(bool sim)
{
    for (const int i : MarcacaoLista::LinhasAlvo(lvColaboradoresRep, ShiftPressionado)) {
        linhas_[i].verificaDigital = sim;
        lvColaboradoresRep->topLevelItem(i)->setText(ColunaVerifica, Sim(sim));
    }
}

// Copies the rows whose first column is checked, in list order. The selected row plays no part;
// only the check marks decide.
QList<ColaboradorUSB> TfExportaTxtREP::marcados() const
{
    QList<ColaboradorUSB> marcados;
    for (int i = 0; i < linhas_.size(); ++i)
        if (lvColaboradoresRep->topLevelItem(i)->checkState(0) == Qt::Checked)
            marcados << linhas_[i];
    return marcados;
}

// Asks about each file that exists and stops at the first refusal, which cancels the whole export.
// Question i belongs to path i, so CaminhosUSB must give the employee file before the biometrics
// file; value() yields an empty text instead of failing if there are more paths than questions.
bool TfExportaTxtREP::substitui(const QStringList& caminhos, const FormatoUSB& formato) const
{
    const QStringList perguntas =
        formato.familia == FamiliaUSB::ControlID
            ? QStringList{QStringLiteral("Arquivo já existe. Deseja sobrescrever?")}
            : QStringList{QStringLiteral("Arquivo de colaboradores já existe. Deseja sobrescrever?"),
                          QStringLiteral("Arquivo de biometrias já existe. Deseja sobrescrever?")};
    for (int i = 0; i < caminhos.size(); ++i)
        if (QFileInfo::exists(caminhos[i]) && !Mensagens::pergunta(perguntas.value(i)))
            return false;
    return true;
}

void TfExportaTxtREP::Exportar()
{
    QString pasta = edSalvarEm->text().trimmed();
    if (pasta.isEmpty()) {
        Mensagens::aviso(QStringLiteral("Favor informar o local a salvar!"));
        return;
    }
    if (!QFileInfo(pasta).isDir()) {
        Mensagens::aviso(QStringLiteral("Caminho informado é inválido!"));
        return;
    }
    // The folder is used as a prefix for the file names, so it must end in a separator. On Windows
    // both "/" and "\" are accepted as already present.
    if (!pasta.endsWith(u'/') && !pasta.endsWith(QDir::separator()))
        pasta += u'/';
    const FormatoUSB& formato = FormatosUSB().at(cbModelo->currentIndex());
    const bool henry = formato.familia == FamiliaUSB::Henry;
    if (!substitui(CaminhosUSB(formato, pasta), formato))
        return;
    ExportacaoUSB exportacao;
    try {
        // Everything is built before the first write, so a failure while reading the database
        // leaves the destination files untouched.
        exportacao = MontaArquivosUSB(dados_.banco(), formato, pasta, marcados(),
                                      ler(dados_.ArquivoIni, Chaves::SenhaPadraoControlID));
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    // Entries left out are reported but do not stop the export; the remaining ones are still
    // written.
    if (!exportacao.deixadas.isEmpty())
        Mensagens::aviso(exportacao.deixadas.join(u'\n'));
    try {
        GravaArquivosUSB(exportacao.arquivos);
    } catch (const ErroArquivo& e) {
        // The wording follows the family: the Henry messages speak of several files, the others of
        // one.
        Mensagens::erro((henry ? QStringLiteral("Não foi possível gravar os arquivos de exportação. Mensagem: ")
                               : QStringLiteral("Não foi possível gravar o arquivo de exportação. Mensagem: ")) +
                        e.mensagem());
        return;
    }
    Mensagens::informacao(henry ? QStringLiteral("Arquivos gerados com sucesso!")
                                : QStringLiteral("Arquivo gerado com sucesso!"));
}
