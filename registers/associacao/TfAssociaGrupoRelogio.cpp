/*
 * Lets the operator pick out employees by filters, mark them in a grid and give the marked ones
 * one clock or a whole clock group. The filter ids, the search text and the check box feed
 * MontaListaSelecao, which reads the rows through associacao_ and repaints grid and count. Marks
 * are not kept in the window: each marking action writes to the database and then rebuilds the
 * grid from it. associa later reads the marks back from there. Database steps go through executar,
 * which turns an ErroSistema into a message and a false result.
 */
#include "registers/associacao/TfAssociaGrupoRelogio.h"

#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "core/ui/Botao.h"
#include "core/ui/LarguraColunas.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "registers/cadastros/ColetoresVinculados.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Set on the three filter boxes only, where both gestures work; edGrupo and edColetor react to the
// double click alone and so do not carry this tip.
const QString DicaLimpar = QStringLiteral("Duplo clique ou DEL para limpar o campo");

// A box that shows a chosen row; typing changes nothing.
QLineEdit* Escolha(const char* nome, QWidget* pai)
{
    auto* caixa = new QLineEdit(pai);
    caixa->setObjectName(QLatin1String(nome));
    caixa->setReadOnly(true);
    return caixa;
}

// Fills the arguments of one search. The callers put the key as the last of `campos` and give it
// no label, so `rotulos` is one shorter: two labels go with cpfcnpj, razaosocial, idempresa. The
// connection is left for pesquisa() to set.
ArgumentosPesquisa Pesquisa(const QString& titulo, const QStringList& rotulos, const QStringList& campos,
                            const QString& tabela, const QString& filtro = {})
{
    ArgumentosPesquisa a;
    a.Titulo = titulo;
    a.Rotulos = rotulos;
    a.Campos = campos;
    a.Tabela = tabela;
    a.Filtro = filtro;
    a.Limite = QStringLiteral("200");
    return a;
}

} // namespace

// The session and the login are handed to associacao_ here, so the window works with those in
// force when it was built. Timer1 has to exist before montaTela, which connects it.
TfAssociaGrupoRelogio::TfAssociaGrupoRelogio(TdmDados& dados, QWidget* pai)
    : QDialog(pai), dados_(dados), associacao_(dados.banco(), SessaoLista::atual(), Globais::LoginUsuario),
      Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("fAssociaGrupoRelogio"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    // Single shot with 200 ms: every edit restarts the wait, so a word typed quickly costs one
    // query after its last key, not one per letter.
    Timer1->setSingleShot(true);
    Timer1->setInterval(200);
    montaTela();
}

void TfAssociaGrupoRelogio::montaTela()
{
    edEmpresa = Escolha("edEmpresa", this);
    edDepto = Escolha("edDepto", this);
    edCCusto = Escolha("edCCusto", this);
    btEmpresa = Botao("btEmpresa", QStringLiteral("..."), this);
    btDepto = Botao("btDepto", QStringLiteral("..."), this);
    btCCusto = Botao("btCCusto", QStringLiteral("..."), this);
    edPesquisar = new QLineEdit(this);
    edPesquisar->setObjectName(QStringLiteral("edPesquisar"));
    ckSomenteSelecionados = new QCheckBox(QStringLiteral("Exibir somente selecionados"), this);
    ckSomenteSelecionados->setObjectName(QStringLiteral("ckSomenteSelecionados"));
    // The five columns must keep the order and number of `textos` in MontaListaSelecao.
    DBGrid1 = new QTableWidget(0, 5, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Matrícula"), QStringLiteral("Colaborador"),
                                        QStringLiteral("Empresa"), Globais::RotuloDepto, Globais::RotuloCCusto});
    // Without this a double click could open a cell editor; here it is the gesture that marks or
    // unmarks the row.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(1, 260);
    DBGrid1->setColumnWidth(2, 200);
    LarguraColunas::ParaDigitos(DBGrid1->horizontalHeader(), 0, 20); // the matrícula whole
    btSelecionarTodos = Botao("btSelecionarTodos", QStringLiteral("Selecionar todos"), this);
    btDesmarcarTodos = Botao("btDesmarcarTodos", QStringLiteral("Desmarcar todos"), this);
    lbSelecionados = new QLabel(QStringLiteral("Selecionados: Nenhum"), this);
    lbSelecionados->setObjectName(QStringLiteral("lbSelecionados"));
    edGrupo = Escolha("edGrupo", this);
    btGrupo = Botao("btGrupo", QStringLiteral("..."), this);
    btAssociarGrupo = Botao("btAssociarGrupo", QStringLiteral("Associar Grupo"), this);
    edColetor = Escolha("edColetor", this);
    btColetor = Botao("btColetor", QStringLiteral("..."), this);
    btAssociarRelogio = Botao("btAssociarRelogio", QStringLiteral("Associar Relógio"), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();

    auto* filtro = new QGroupBox(QStringLiteral("Filtro de colaboradores"), this);
    auto* caixas = new QGridLayout;
    const std::tuple<QString, QLineEdit*, QPushButton*> escolhas[] = {
        {QStringLiteral("Empresa"), edEmpresa, btEmpresa},
        {Globais::RotuloDepto, edDepto, btDepto},
        {Globais::RotuloCCusto, edCCusto, btCCusto}};
    int linha = 0;
    // `linha` moves on with the last widget of each pass, so the boxes take rows 0 to 2, the
    // search text row 3 and the check box row 4.
    for (const auto& [rotulo, caixa, botao] : escolhas) {
        caixa->setToolTip(DicaLimpar);
        // Sends the box's events through eventFilter, which is where the clearing gestures are
        // handled.
        caixa->installEventFilter(this);
        botao->setFixedWidth(30);
        caixas->addWidget(new QLabel(rotulo, filtro), linha, 0);
        caixas->addWidget(caixa, linha, 1);
        caixas->addWidget(botao, linha++, 2);
    }
    caixas->addWidget(new QLabel(QStringLiteral("Pesquisar"), filtro), linha, 0);
    caixas->addWidget(edPesquisar, linha++, 1);
    caixas->addWidget(ckSomenteSelecionados, linha, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(btSelecionarTodos);
    rodape->addWidget(btDesmarcarTodos);
    rodape->addStretch();
    rodape->addWidget(lbSelecionados);
    auto* colunaFiltro = new QVBoxLayout(filtro);
    colunaFiltro->addLayout(caixas);
    colunaFiltro->addWidget(DBGrid1, 1);
    colunaFiltro->addLayout(rodape);

    // Builds the frame of one target, with its label, box, search button and action button. It
    // also installs the event filter, without which a double click would not clear the target.
    const auto alvo = [this](const QString& titulo, const QString& rotulo, QLineEdit* caixa,
                             QPushButton* escolha, QPushButton* associar) {
        auto* grupo = new QGroupBox(titulo, this);
        auto* l = new QHBoxLayout(grupo);
        l->addWidget(new QLabel(rotulo, grupo));
        l->addWidget(caixa, 1);
        escolha->setFixedWidth(30);
        l->addWidget(escolha);
        l->addWidget(associar);
        caixa->installEventFilter(this);
        return grupo;
    };

    auto* fechar = new QAction(QStringLiteral("&Fechar"), this);
    fechar->setObjectName(QStringLiteral("ActFechar"));
    connect(fechar, &QAction::triggered, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        CriaFaixaTitulo(QStringLiteral("Associar grupo de relógios a colaboradores"), this).painel);
    layout->addWidget(BarraAcoes({fechar}, this));
    auto* conteudo = new QVBoxLayout;
    conteudo->setContentsMargins(8, 4, 8, 8);
    conteudo->addWidget(filtro, 1);
    conteudo->addWidget(alvo(QStringLiteral("Grupo de relógios"), QStringLiteral("Descrição do grupo:"),
                             edGrupo, btGrupo, btAssociarGrupo));
    conteudo->addWidget(alvo(QStringLiteral("Relógio"), QStringLiteral("Descrição do relógio:"), edColetor,
                             btColetor, btAssociarRelogio));
    conteudo->addWidget(ProgressBar1);
    layout->addLayout(conteudo, 1);
    resize(760, 620);

    connect(btEmpresa, &QPushButton::clicked, this, [this] { escolheEmpresa(); });
    connect(btDepto, &QPushButton::clicked, this, [this] { escolheDepto(); });
    connect(btCCusto, &QPushButton::clicked, this, [this] { escolheCCusto(); });
    connect(btGrupo, &QPushButton::clicked, this, [this] { escolheGrupo(); });
    connect(btColetor, &QPushButton::clicked, this, [this] { escolheColetor(); });
    // textEdited is emitted for the user's typing but not for setText, so only the operator's own
    // edits start the wait.
    connect(edPesquisar, &QLineEdit::textEdited, Timer1, qOverload<>(&QTimer::start));
    connect(Timer1, &QTimer::timeout, this, [this] {
        // MontaListaSelecao returns at once while a build is under way, which would lose the text
        // just typed. Starting the timer again retries 200 ms later, until the build has ended.
        if (Montando)
            Timer1->start();
        else
            MontaListaSelecao();
    });
    connect(ckSomenteSelecionados, &QCheckBox::toggled, this, [this] { MontaListaSelecao(); });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int l, int) { alternaLinha(l); });
    connect(btSelecionarTodos, &QPushButton::clicked, this, [this] {
        executar([this] {
            // Uses the search text as it stands at the click, even if the 200 ms wait has not yet
            // brought it to the grid. The last value is the check box, passed as false because it
            // has no part in what gets marked.
            associacao_.SelecionaTodos(
                {IdEmpresaFiltro, IdDeptoFiltro, IdCCustoFiltro, edPesquisar->text(), false});
        });
        // Runs after a failure too, so the grid shows the marks the database really holds.
        MontaListaSelecao();
    });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this] {
        executar([this] { associacao_.DesmarcaTodos(); });
        MontaListaSelecao();
    });
    connect(btAssociarGrupo, &QPushButton::clicked, this, [this] { associa(false); });
    connect(btAssociarRelogio, &QPushButton::clicked, this, [this] { associa(true); });
}

// Fills the grid at each showing rather than in the constructor, so marks left from an earlier use
// appear as soon as the window opens.
void TfAssociaGrupoRelogio::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    MontaListaSelecao();
}

// Clears a box on a double click or DEL and sets its id back to 0, which means no filter or no
// target. Returning true ends the event there; whatever is not handled goes on to QDialog.
bool TfAssociaGrupoRelogio::eventFilter(QObject* objeto, QEvent* evento)
{
    const bool duplo = evento->type() == QEvent::MouseButtonDblClick;
    const bool del =
        evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete;
    if (!duplo && !del)
        return QDialog::eventFilter(objeto, evento);
    const std::pair<QLineEdit*, int*> filtros[] = {
        {edEmpresa, &IdEmpresaFiltro}, {edDepto, &IdDeptoFiltro}, {edCCusto, &IdCCustoFiltro}};
    for (const auto& [caixa, id] : filtros) {
        if (objeto == caixa) {
            caixa->clear();
            *id = 0;
            // A filter id has changed, so the rows must be read again. The targets below skip
            // this, since the list does not depend on them.
            MontaListaSelecao();
            return true;
        }
    }
    const std::pair<QLineEdit*, int*> alvos[] = {{edGrupo, &IdGrupoRelogio}, {edColetor, &IdColetor}};
    for (const auto& [caixa, id] : alvos) {
        // DEL is left out for the targets: it falls through to the base class and the chosen group
        // or clock stays.
        if (objeto == caixa && duplo) {
            caixa->clear();
            *id = 0;
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// Reads the rows for the current filters and rebuilds the whole grid. Montando turns away a second
// call that arrives before the first has ended, so two builds never fill the grid at the same
// time.
void TfAssociaGrupoRelogio::MontaListaSelecao()
{
    if (Montando)
        return;
    Montando = true;
    executar([this] {
        // The query comes before the grid is touched: if it throws, the rows already shown remain.
        const QList<AssociacaoGrupoRelogio::Linha> linhas =
            associacao_.Lista({IdEmpresaFiltro, IdDeptoFiltro, IdCCustoFiltro, edPesquisar->text(),
                               ckSomenteSelecionados->isChecked()});
        // Going through zero rows drops the old items before the new ones are set.
        DBGrid1->setRowCount(0);
        DBGrid1->setRowCount(static_cast<int>(linhas.size()));
        for (int l = 0; l < linhas.size(); ++l) {
            const AssociacaoGrupoRelogio::Linha& c = linhas[l];
            // The colours are the only sign of a mark in the grid: white on dark blue when marked,
            // red on light grey when not.
            const QColor fundo = c.selecionado ? QColor(Qt::darkBlue) : QColor(0xE5, 0xE5, 0xE5);
            const QColor letra = c.selecionado ? QColor(Qt::white) : QColor(Qt::red);
            const QString textos[] = {c.matricula, c.nome, c.nomeEmpresa, c.nomeDepto, c.nomeCCusto};
            // The loop runs to the grid's column count, so a sixth column would read past the end
            // of `textos` unless a text is added there as well.
            for (int coluna = 0; coluna < DBGrid1->columnCount(); ++coluna) {
                auto* item = new QTableWidgetItem(textos[coluna]);
                // Ties the row to its employee; alternaLinha reads the id back from column 0,
                // whichever cell was clicked.
                item->setData(Qt::UserRole, c.idColaborador);
                item->setBackground(fundo);
                item->setForeground(letra);
                DBGrid1->setItem(l, coluna, item);
            }
        }
    });
    // Stands outside the step above, so the count is refreshed even when the list could not be
    // read.
    ContaSelecionados();
    Montando = false;
}

// Counts without looking at the filters: with 3 rows in the grid and 12 employees marked, the
// label is made from 12.
void TfAssociaGrupoRelogio::ContaSelecionados()
{
    executar([this] {
        lbSelecionados->setText(AssociacaoGrupoRelogio::TextoContagem(associacao_.ContaSelecionados()));
    });
}

// Flips the mark in the database, then rebuilds everything instead of repainting the row, because
// under "somente selecionados" an employee just unmarked has to leave the grid.
void TfAssociaGrupoRelogio::alternaLinha(int linha)
{
    const QTableWidgetItem* item = DBGrid1->item(linha, 0);
    if (!item)
        return;
    const int idColaborador = item->data(Qt::UserRole).toInt();
    executar([&] { associacao_.Alterna(idColaborador); });
    MontaListaSelecao();
}

// Gives the marked employees the chosen clock when `relogio` is true, otherwise the clocks of the
// chosen group. An id of 0 means no target was chosen and ends the call with a warning.
void TfAssociaGrupoRelogio::associa(bool relogio)
{
    if (relogio && IdColetor == 0) {
        Mensagens::aviso(QStringLiteral("Selecione um coletor!"));
        return;
    }
    if (!relogio && IdGrupoRelogio == 0) {
        Mensagens::aviso(QStringLiteral("Selecione um grupo de relógios!"));
        return;
    }
    btAssociarGrupo->setEnabled(false);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    const bool feito = executar([&] {
        // Taken from the saved marks, not from the grid, so marked employees that the current
        // filter hides are associated too.
        const QList<int> colaboradores = associacao_.Selecionados();
        ProgressBar1->setMaximum(static_cast<int>(colaboradores.size()));
        // Each employee is saved by a call of his own. If the fourth of ten fails, the first three
        // keep their new association, the other six are not tried and the bar stops at 3.
        for (const int id : colaboradores) {
            if (relogio)
                associacao_.AssociaColetor(id, IdColetor);
            else
                associacao_.AssociaGrupo(id, IdGrupoRelogio);
            ProgressBar1->setValue(ProgressBar1->value() + 1);
            // The loop holds the interface thread; without this the bar would not be redrawn until
            // the end.
            QCoreApplication::processEvents();
        }
    });
    ProgressBar1->hide();
    if (feito) // a failure stopped at its employee and was shown
        Mensagens::informacao(QStringLiteral("Processo finalizado"));
    btAssociarGrupo->setEnabled(true);
}

// Catches ErroSistema and the types derived from it; other exceptions pass on to the caller. Code
// placed after a call therefore still runs when the step failed, and has to test the result if
// that matters.
bool TfAssociaGrupoRelogio::executar(const std::function<void()>& passo)
{
    try {
        passo();
        return true;
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
    return false;
}

std::optional<ResultadoPesquisa> TfAssociaGrupoRelogio::pesquisa(const ArgumentosPesquisa& argumentos)
{
    // The key is the last field: index 2 for a search with three fields, 1 for one with two.
    const auto chave = argumentos.Campos.size() - 1;
    std::optional<ResultadoPesquisa> escolha;
    ArgumentosPesquisa a = argumentos;
    // Makes the search read through the same connection as the rest of the window.
    a.Conexao = dados_.banco().connectionName();
    executar([&] {
        const ResultadoPesquisa r = Rotinas::AbrePesquisa(a, this);
        // A missing or null key counts as nothing chosen, and so does an error, since `escolha` is
        // then never set.
        if (r[chave].isValid() && !r[chave].isNull())
            escolha = r;
    });
    return escolha;
}

void TfAssociaGrupoRelogio::escolheEmpresa()
{
    // An operator without access to all companies is offered only those of his permission: with id
    // 7 the search adds "idempresa in (select idempresa from tbempresapermisso where idpermisso =
    // 7)".
    const QString filtro =
        Globais::AcessoTodasEmpresas
            ? QString()
            : QStringLiteral("idempresa in (select idempresa from tbempresapermisso where idpermisso = %1)")
                  .arg(Globais::IdPermissoAtual);
    const auto e = pesquisa(
        Pesquisa(QStringLiteral("Pesquisa de Empresas"),
                 {QStringLiteral("CPF/CNPJ"), QStringLiteral("Nome da Empresa")},
                 {QStringLiteral("cpfcnpj"), QStringLiteral("razaosocial"), QStringLiteral("idempresa")},
                 QStringLiteral("tbempresa"), filtro));
    if (!e)
        return;
    // The indexes follow the field list above: 2 is idempresa, 1 is razaosocial. Leaving the
    // search without a choice returns earlier and keeps the previous filter.
    IdEmpresaFiltro = (*e)[2].toInt();
    edEmpresa->setText((*e)[1].toString());
    MontaListaSelecao();
}

void TfAssociaGrupoRelogio::escolheDepto()
{
    const auto e = pesquisa(
        Pesquisa(QStringLiteral("Pesquisa de ") + Globais::RotuloDepto,
                 {QStringLiteral("Código de exportação"), Globais::RotuloDepto},
                 {QStringLiteral("codigoexporta"), QStringLiteral("nomedepto"), QStringLiteral("iddepto")},
                 QStringLiteral("tbdepto")));
    if (!e)
        return;
    // Index 2 is iddepto and 1 is nomedepto; the export code at 0 only helps the operator to
    // search.
    IdDeptoFiltro = (*e)[2].toInt();
    edDepto->setText((*e)[1].toString());
    MontaListaSelecao();
}

void TfAssociaGrupoRelogio::escolheCCusto()
{
    const auto e = pesquisa(
        Pesquisa(QStringLiteral("Pesquisa de ") + Globais::RotuloCCusto, {Globais::RotuloCCusto},
                 {QStringLiteral("nomeccusto"), QStringLiteral("idccusto")}, QStringLiteral("tbccusto"),
                 QStringLiteral("idempresa = %1").arg(Globais::IdEmpresaAtual)));
    if (!e)
        return;
    // This search has two fields, so the key is at 1 and the name at 0, unlike the two searches
    // above.
    IdCCustoFiltro = (*e)[1].toInt();
    edCCusto->setText((*e)[0].toString());
    MontaListaSelecao();
}

void TfAssociaGrupoRelogio::escolheGrupo()
{
    const auto e = pesquisa(Pesquisa(
        QStringLiteral("Pesquisa de Grupos de Relógios"), {QStringLiteral("Descrição")},
        {QStringLiteral("descricao"), QStringLiteral("idgruporelogio")}, QStringLiteral("tbgruporelogio")));
    if (!e)
        return;
    // Only the target changes, so the grid is not rebuilt; associa reads this id when its button
    // is pressed.
    IdGrupoRelogio = (*e)[1].toInt();
    edGrupo->setText((*e)[0].toString());
}

void TfAssociaGrupoRelogio::escolheColetor()
{
    const auto e = pesquisa(Pesquisa(QStringLiteral("Pesquisa de Coletores"), {QStringLiteral("Descrição")},
                                     {QStringLiteral("descricao"), QStringLiteral("idcoletor")},
                                     QStringLiteral("tbcoletor"),
                                     ColetoresVinculados::FiltroPesquisa(SessaoLista::atual())));
    // Unlike the other searches, leaving this one without a choice clears what was there: the id
    // goes back to 0 and the box is emptied.
    IdColetor = e ? (*e)[1].toInt() : 0;
    edColetor->setText(e ? (*e)[0].toString() : QString());
}
