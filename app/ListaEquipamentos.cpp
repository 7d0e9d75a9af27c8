/*
 * Keeps the clock list in one two-column item model and shows it through two stacked views, an
 * icon grid and a tree. Both views use the same model and the same selection model, so switching
 * between them loses neither items nor selection. A position is a model row, and callers use it to
 * read or change an item. Column 0 holds the caption, the icon and two numbers under private
 * roles, while column 1 holds the "Local" text. User actions leave as signals without a position,
 * so a receiver asks selecionado() which item is meant.
 */
#include "app/ListaEquipamentos.h"

#include "app/ImagensRelogio.h"
#include "app/Relogios.h"

#include <QHeaderView>
#include <QListView>
#include <QStandardItemModel>
#include <QTreeView>

#include <array>

namespace {

// Both numbers are stored on the column 0 item. The roles start at Qt::UserRole so that they do
// not collide with the ones Qt uses for text or icon.
constexpr int PapelStateIndex = Qt::UserRole;
constexpr int PapelImagem = Qt::UserRole + 1;

// The icons are drawn once, on the first call, and not at program start, because a QPixmap needs
// the application object to exist. at() throws for an index outside 0 to 18, so SemImagem must be
// handled before calling.
const QIcon& icone(int indice)
{
    static const std::array<QIcon, ListaRelogios::NumeroImagens> icones = [] {
        std::array<QIcon, ListaRelogios::NumeroImagens> lista;
        for (int i = 0; i < ListaRelogios::NumeroImagens; ++i)
            lista[static_cast<std::size_t>(i)] = ImagensRelogio::Equipamento(i);
        return lista;
    }();
    return icones.at(static_cast<std::size_t>(indice));
}

// The selection keeps its colour when the list loses the focus.
void selecaoSempreVisivel(QAbstractItemView* vista)
{
    QPalette paleta = vista->palette();
    // Copies the two highlight colours from the active group of the palette to the inactive one.
    for (QPalette::ColorRole papel : {QPalette::Highlight, QPalette::HighlightedText})
        paleta.setColor(QPalette::Inactive, papel, paleta.color(QPalette::Active, papel));
    vista->setPalette(paleta);
}

} // namespace

// Sets up the model first, then each view, then the behaviour common to both.
ListaEquipamentos::ListaEquipamentos(QWidget* pai)
    : QStackedWidget(pai), modelo_(new QStandardItemModel(0, 2, this)), vistaIcones_(new QListView(this)),
      vistaLista_(new QTreeView(this))
{
    setObjectName(QStringLiteral("lvEquipamentos"));
    setToolTip(QStringLiteral("Equipamentos cadastrados"));
    modelo_->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Local")});

    vistaIcones_->setObjectName(QStringLiteral("lvEquipamentosIcones"));
    vistaIcones_->setViewMode(QListView::IconMode);
    vistaIcones_->setIconSize(QSize(70, 70));
    vistaIcones_->setGridSize(QSize(140, 124));
    vistaIcones_->setMovement(QListView::Static);
    vistaIcones_->setResizeMode(QListView::Adjust);
    vistaIcones_->setWordWrap(true);
    vistaIcones_->setModel(modelo_);

    vistaLista_->setObjectName(QStringLiteral("lvEquipamentosLista"));
    vistaLista_->setRootIsDecorated(false);
    vistaLista_->setIconSize(QSize(35, 35));
    vistaLista_->setUniformRowHeights(true);
    vistaLista_->setModel(modelo_);
    // Has to follow both setModel() calls, because setModel() gives its view a new selection model
    // and would undo the sharing.
    vistaLista_->setSelectionModel(vistaIcones_->selectionModel());
    vistaLista_->header()->resizeSection(0, 200);
    vistaLista_->header()->resizeSection(1, 200);

    for (QAbstractItemView* vista :
         {static_cast<QAbstractItemView*>(vistaIcones_), static_cast<QAbstractItemView*>(vistaLista_)}) {
        vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
        vista->setSelectionMode(QAbstractItemView::SingleSelection);
        // An item is a whole row in either view, so a click in one shows in the other.
        vista->setSelectionBehavior(QAbstractItemView::SelectRows);
        vista->setContextMenuPolicy(Qt::CustomContextMenu);
        selecaoSempreVisivel(vista);
        // The signal carries no position, so it goes out only when selecionado() has one to give.
        connect(vista, &QAbstractItemView::doubleClicked, this, [this] {
            if (selecionado() >= 0)
                Q_EMIT duploClique();
        });
        // For a scrolling view the requested point is in viewport coordinates, so it is the
        // viewport, not the view, that maps it to the screen.
        connect(vista, &QWidget::customContextMenuRequested, this,
                [this, vista](const QPoint& p) { Q_EMIT menuPedido(vista->viewport()->mapToGlobal(p)); });
        // The first widget added becomes the current one, so the list starts with the icons.
        addWidget(vista);
    }
    // One connection serves both views, since they share this selection model.
    connect(vistaIcones_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ListaEquipamentos::selecaoMudou);
}

int ListaEquipamentos::quantidade() const
{
    return modelo_->rowCount();
}

// The second, empty cell must exist because local() and defineLocal() use it directly. The picture
// starts as SemImagem since an unset role would read back as 0, which is a real picture. The model
// takes ownership of both cells.
int ListaEquipamentos::adiciona(const QString& caption, int stateIndex)
{
    auto* item = new QStandardItem(caption);
    item->setData(stateIndex, PapelStateIndex);
    item->setData(ListaRelogios::SemImagem, PapelImagem);
    modelo_->appendRow({item, new QStandardItem()});
    return modelo_->rowCount() - 1;
}

// The rows below move up by one, so positions a caller kept for them must be lowered too.
void ListaEquipamentos::remove(int posicao)
{
    modelo_->removeRow(posicao);
}

void ListaEquipamentos::limpa()
{
    // Removing the rows keeps the two column headers, which clear() would drop as well.
    modelo_->removeRows(0, modelo_->rowCount());
}

// The position must be from 0 to quantidade() - 1, here and in the other accessors, because item()
// gives null for other rows.
QString ListaEquipamentos::caption(int posicao) const
{
    return modelo_->item(posicao, 0)->text();
}

QString ListaEquipamentos::local(int posicao) const
{
    return modelo_->item(posicao, 1)->text();
}

int ListaEquipamentos::imagem(int posicao) const
{
    return modelo_->item(posicao, 0)->data(PapelImagem).toInt();
}

int ListaEquipamentos::stateIndex(int posicao) const
{
    return modelo_->item(posicao, 0)->data(PapelStateIndex).toInt();
}

void ListaEquipamentos::defineLocal(int posicao, const QString& texto)
{
    modelo_->item(posicao, 1)->setText(texto);
}

// The number is stored beside the icon because imagem() could not get it back from a QIcon.
// SemImagem removes the icon.
void ListaEquipamentos::defineImagem(int posicao, int imagem)
{
    QStandardItem* item = modelo_->item(posicao, 0);
    item->setData(imagem, PapelImagem);
    item->setIcon(imagem == ListaRelogios::SemImagem ? QIcon() : icone(imagem));
}

int ListaEquipamentos::selecionado() const
{
    // The item is its first column, the one the icon view shows.
    const QModelIndexList celulas = vistaIcones_->selectionModel()->selectedIndexes();
    // A selected row can contribute one cell per column, in no promised order, so the loop looks
    // for column 0.
    for (const QModelIndex& celula : celulas) {
        if (celula.column() == 0)
            return celula.row();
    }
    return -1;
}

void ListaEquipamentos::seleciona(int posicao)
{
    QItemSelectionModel* selecao = vistaIcones_->selectionModel();
    if (posicao < 0) {
        selecao->clearSelection();
        return;
    }
    const QModelIndex indice = modelo_->index(posicao, 0);
    // The Rows flag extends the selection to column 1, so the tree highlights the whole line.
    selecao->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    vistaAtual()->scrollTo(indice);
}

void ListaEquipamentos::defineIcones(bool icones)
{
    setCurrentWidget(icones ? static_cast<QWidget*>(vistaIcones_) : vistaLista_);
}

bool ListaEquipamentos::icones() const
{
    return currentWidget() == vistaIcones_;
}

QAbstractItemView* ListaEquipamentos::vistaAtual() const
{
    // The cast holds as long as the stack contains only the two item views added in the
    // constructor.
    return static_cast<QAbstractItemView*>(currentWidget());
}
