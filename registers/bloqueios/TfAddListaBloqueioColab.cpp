/*
 * Finds employees without a punch for a number of days and suspends the ticked ones. filtra reads
 * the days, runs the inactivity query and builds one tree row and one ItensBloqueio entry per
 * result. suspende then walks the tree and takes the ids for each ticked row from the entry with
 * the same index. eventFilter guards the days box and keeps ShiftPressionado, which clicaLinha
 * reads to work on a range of rows. Both long loops report through progresso and avanca.
 */
#include "registers/bloqueios/TfAddListaBloqueioColab.h"

#include "core/ui/MarcacaoLista.h"
#include "core/ui/SaidaCampo.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "registers/bloqueios/InatividadeColaboradores.h"
#include "registers/colaboradores/VinculosColaborador.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QToolBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Serves both as the first content of the days box and as the fallback when the operator leaves
// text there that is not a number.
const QString DiasPadrao = QStringLiteral("45");

} // namespace

TfAddListaBloqueioColab::TfAddListaBloqueioColab(QSqlDatabase db, QWidget* pai) : QDialog(pai), db_(std::move(db))
{
    setObjectName(QStringLiteral("fAddListaBloqueioColab"));
    setWindowTitle(QApplication::applicationDisplayName());

    auto* filtro = new QGroupBox(QStringLiteral("Opção para filtro"), this);
    edDias = new QLineEdit(DiasPadrao, filtro);
    edDias->setObjectName(QStringLiteral("edDias"));
    edDias->setMaximumWidth(80);
    edDias->installEventFilter(this);
    btFiltrar = new QPushButton(QStringLiteral("Filtrar"), filtro);
    btFiltrar->setObjectName(QStringLiteral("btFiltrar"));
    auto* linhaFiltro = new QHBoxLayout(filtro);
    linhaFiltro->addWidget(new QLabel(QStringLiteral("Quantidade de dias sem ponto:"), filtro));
    linhaFiltro->addWidget(edDias);
    linhaFiltro->addWidget(btFiltrar);
    linhaFiltro->addStretch();

    auto* grupoLista = new QGroupBox(QStringLiteral("Lista de colaboradores"), this);
    lvColaboradores = new QTreeWidget(grupoLista);
    lvColaboradores->setObjectName(QStringLiteral("lvColaboradores"));
    lvColaboradores->setRootIsDecorated(false);
    lvColaboradores->setHeaderLabels(
        {QStringLiteral("Coletor"), QStringLiteral("Nome"), QStringLiteral("Matrícula"), QStringLiteral("PIS")});
    lvColaboradores->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    lvColaboradores->setColumnWidth(0, 180);
    lvColaboradores->setColumnWidth(1, 220);
    lvColaboradores->setColumnWidth(2, 175);
    lvColaboradores->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree and its viewport are watched so that Shift pressed while the list has the focus
    // reaches eventFilter; clicaLinha gets only the item and must learn of Shift from the flag.
    lvColaboradores->installEventFilter(this);
    lvColaboradores->viewport()->installEventFilter(this);
    pmSelecao = new QMenu(this);
    pmSelecao->setObjectName(QStringLiteral("pmSelecao"));
    MarcacaoLista::AdicionaEntradas(
        pmSelecao, lvColaboradores,
        {QStringLiteral("Selecionar todos"), QStringLiteral("Desmarcar todos"), QStringLiteral("Inverter seleção")});
    // A scroll area gives this point in viewport coordinates. Mapping it from the tree itself
    // would shift the menu by the height of the header.
    connect(lvColaboradores, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmSelecao->popup(lvColaboradores->viewport()->mapToGlobal(p)); });
    connect(lvColaboradores, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { clicaLinha(item); });

    pnProgresso = new QWidget(grupoLista);
    pnProgresso->setObjectName(QStringLiteral("pnProgresso"));
    pbProgresso = new QProgressBar(pnProgresso);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    auto* linhaProgresso = new QHBoxLayout(pnProgresso);
    linhaProgresso->addWidget(new QLabel(QStringLiteral("Montando lista"), pnProgresso));
    linhaProgresso->addWidget(pbProgresso, 1);
    pnProgresso->hide();
    auto* lista = new QVBoxLayout(grupoLista);
    lista->addWidget(lvColaboradores, 1);
    lista->addWidget(pnProgresso);

    auto* grupoMotivo = new QGroupBox(QStringLiteral("Motivo da suspensão"), this);
    edMotivo = new QLineEdit(grupoMotivo);
    edMotivo->setObjectName(QStringLiteral("edMotivo"));
    edMotivo->setMaxLength(100);
    btSuspender = new QPushButton(QStringLiteral("Suspender colaboradores selecionados"), grupoMotivo);
    btSuspender->setObjectName(QStringLiteral("btSuspender"));
    auto* linhaMotivo = new QHBoxLayout(grupoMotivo);
    linhaMotivo->addWidget(edMotivo, 1);
    linhaMotivo->addWidget(btSuspender);

    auto* fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btFechar"));
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    connect(btFiltrar, &QPushButton::clicked, this, [this] { filtra(); });
    connect(btSuspender, &QPushButton::clicked, this, [this] { suspende(); });

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 8, 8, 8);
    corpo->addWidget(filtro);
    corpo->addWidget(grupoLista, 1);
    corpo->addWidget(grupoMotivo);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Lista de colaboradores sem ponto"), this).painel);
    layout->addLayout(corpo, 1);
    layout->addWidget(BarraAcoes({fechar}, this));
    resize(760, 520);
}

// Returning true swallows the key before the widget sees it; whatever is only observed here goes
// on to the base class and is handled as usual.
bool TfAddListaBloqueioColab::eventFilter(QObject* objeto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::KeyPress: {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->modifiers() == Qt::ShiftModifier)
            ShiftPressionado = true;
        // The days box takes digits and editing keys; a pasted text is checked on leaving.
        const bool comando = tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        // Backspace, Tab and the arrows carry no printable text and pass, as do Ctrl and Alt
        // combinations such as Ctrl+V. A typed "7" passes and a typed "a" or "-" is dropped.
        if (objeto == edDias && !comando && !tecla->text().isEmpty() && tecla->text().at(0).isPrint() &&
            !tecla->text().at(0).isDigit())
            return true;
        break;
    }
    case QEvent::KeyRelease:
        ShiftPressionado = false;
        break;
    case QEvent::FocusOut:
        // Catches what the key check cannot: an emptied box or a pasted "12a" fails toInt, so the
        // operator is warned and the box goes back to 45.
        if (objeto == edDias && SaiuDoCampo(static_cast<QFocusEvent*>(evento))) {
            bool numero = false;
            edDias->text().toInt(&numero);
            if (!numero) {
                Mensagens::aviso(QStringLiteral("Valor inválido para o campo Quantidade de Dias sem Ponto!"));
                edDias->setText(DiasPadrao);
            }
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(objeto, evento);
}

// A maximum of 0 gives the range 0 to 0, which Qt draws as a busy bar without a percentage; filtra
// uses that while the number of rows is still unknown.
void TfAddListaBloqueioColab::progresso(int maximo)
{
    pbProgresso->setRange(0, maximo);
    pbProgresso->setValue(0);
    pnProgresso->show();
}

void TfAddListaBloqueioColab::avanca()
{
    pbProgresso->setValue(pbProgresso->value() + 1);
    // The calling loop holds the event loop, so without this the bar would not repaint until the
    // end. It also delivers waiting clicks and keys in the middle of that loop.
    QApplication::processEvents();
}

void TfAddListaBloqueioColab::filtra()
{
    // Tree and ItensBloqueio are emptied together and filled in step below, because row i of one
    // belongs to entry i of the other. Sorting the tree or removing a row from it alone would
    // suspend the wrong employee.
    lvColaboradores->clear();
    ItensBloqueio.clear();
    progresso(0);
    // When the query itself fails, the list stays empty, as the old rows are already gone. The
    // panel is hidden after success and after an ErroSistema alike.
    try {
        const QList<InatividadeColaboradores::Linha> linhas =
            InatividadeColaboradores(db_).Lista(edDias->text().toInt(), QDate::currentDate());
        progresso(int(linhas.size()));
        for (const InatividadeColaboradores::Linha& l : linhas) {
            auto* item = new QTreeWidgetItem(lvColaboradores, {l.descricao, l.nome, l.matricula, l.pis});
            item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The check box appears only once the item has a check state, so the explicit
            // Unchecked is needed besides the flag.
            item->setCheckState(0, Qt::Unchecked);
            ItensBloqueio.append({l.idcoletor, l.idcolaborador});
            avanca();
        }
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
    pnProgresso->hide();
}

// A plain click only records the row as the start of a later range. With row 2 clicked and then
// row 5 with Shift, InverteFaixa receives 2 and 5, and 5 becomes the next start. Before any click
// the start is row 0.
void TfAddListaBloqueioColab::clicaLinha(QTreeWidgetItem* item)
{
    const int linha = lvColaboradores->indexOfTopLevelItem(item);
    if (linha < 0)
        return;
    if (ShiftPressionado)
        MarcacaoLista::InverteFaixa(lvColaboradores, UltimoIndice, linha);
    UltimoIndice = linha;
}

void TfAddListaBloqueioColab::suspende()
{
    if (edMotivo->text().isEmpty()) {
        Mensagens::aviso(QStringLiteral("Informe um motivo da suspensão!"));
        return;
    }
    // avanca processes events inside the loop, so a second click could enter suspende again while
    // the first run is under way; the disabled button prevents that.
    btSuspender->setEnabled(false);
    progresso(lvColaboradores->topLevelItemCount());
    const VinculosColaborador vinculos(db_);
    try {
        // The bar advances for unticked rows too, since its maximum is the count of all rows. With
        // 10 rows and 3 ticked it makes 10 steps and 3 calls to Suspende.
        for (int i = 0; i < lvColaboradores->topLevelItemCount(); ++i) {
            if (lvColaboradores->topLevelItem(i)->checkState(0) == Qt::Checked)
                vinculos.Suspende(ItensBloqueio[i].IdColaborador, ItensBloqueio[i].IdColetor, edMotivo->text());
            avanca();
        }
        pnProgresso->hide();
        Mensagens::informacao(QStringLiteral("Processo concluído!"));
    } catch (const ErroSistema& e) {
        // The first ErroSistema ends the loop: ticked rows after it are not tried and the closing
        // message is not shown.
        pnProgresso->hide();
        Mensagens::erro(e.mensagem());
    }
    btSuspender->setEnabled(true);
}
