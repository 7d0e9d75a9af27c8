/*
 * Shows a list of LinhaDigital in a tree view and carries the user's ticks back to it. The row
 * number links the two: mostra adds one item per entry, in order, and mostraLinha, leMarcas and
 * the rules given to marca rely on that index. Ticks changed in the view stay there until leMarcas
 * copies them, so a caller runs it before acting on marcado.
 */
#include "operations/digitais/ListaDigitaisVisao.h"

#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

// Index 4 has no constant in ImagemDigital. Ocioso and unlisted indexes fall to the default file
// icon.
QIcon ImagemLinhaDigital(const QWidget& w, int indice)
{
    switch (indice) {
    case ImagemDigital::Feito:
        return w.style()->standardIcon(QStyle::SP_DialogApplyButton);
    case ImagemDigital::Falhou:
        return w.style()->standardIcon(QStyle::SP_MessageBoxCritical);
    case ImagemDigital::EmAndamento:
        return w.style()->standardIcon(QStyle::SP_BrowserReload);
    case 4: // deleting
        return w.style()->standardIcon(QStyle::SP_TrashIcon);
    case ImagemDigital::NaoAutorizado:
        return w.style()->standardIcon(QStyle::SP_MessageBoxWarning);
    default:
        return w.style()->standardIcon(QStyle::SP_FileIcon);
    }
}

// The number of titles picks the layout: three set comChave_ and give four columns with the
// status, two give three columns and leave the key out. mostraLinha picks its texts by the same
// flag, so titles and texts stay in step.
ListaDigitaisVisao::ListaDigitaisVisao(QWidget* pai, const char* nome, const QStringList& titulos)
    : lista_(new QTreeWidget(pai)), comChave_(titulos.size() > 2)
{
    lista_->setObjectName(QLatin1String(nome));
    lista_->setHeaderLabels(titulos + QStringList{QString()});
    lista_->setColumnWidth(0, comChave_ ? 280 : 200);
    lista_->setColumnWidth(1, comChave_ ? 170 : 60);
    if (comChave_)
        lista_->setColumnWidth(2, 60);
    lista_->setRootIsDecorated(false);
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without this policy the view does not emit customContextMenuRequested, and the popup of
    // criaMenu would not open.
    lista_->setContextMenuPolicy(Qt::CustomContextMenu);
}

void ListaDigitaisVisao::mostra(const QList<LinhaDigital>& linhas)
{
    lista_->clear();
    for (int i = 0; i < linhas.size(); ++i) {
        auto* item = new QTreeWidgetItem(lista_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        mostraLinha(linhas[i], i);
    }
}

void ListaDigitaisVisao::mostraLinha(const LinhaDigital& linha, int i)
{
    QTreeWidgetItem* item = lista_->topLevelItem(i);
    // An index beyond the items shown is ignored.
    if (!item)
        return;
    const QStringList textos = comChave_ ? QStringList{linha.nome, linha.chave, linha.dedo, linha.status}
                                         : QStringList{linha.nome, linha.dedo, linha.status};
    for (int c = 0; c < textos.size(); ++c)
        item->setText(c, textos[c]);
    item->setIcon(0, ImagemLinhaDigital(*lista_, linha.imagem));
    // The tick is rewritten from the row as well, so one changed in the view and not yet read by
    // leMarcas is lost here.
    item->setCheckState(0, linha.marcado ? Qt::Checked : Qt::Unchecked);
    // Keeps the row being worked on in sight during a long transfer.
    if (linha.imagem == ImagemDigital::EmAndamento)
        lista_->scrollToItem(item);
}

void ListaDigitaisVisao::leMarcas(QList<LinhaDigital>& linhas) const
{
    for (int i = 0; i < linhas.size(); ++i)
        if (const QTreeWidgetItem* item = lista_->topLevelItem(i))
            linhas[i].marcado = item->checkState(0) == Qt::Checked;
}

// regra gets the row number and its present tick and returns the new one. It may query the
// database: an ErroSistema stops the pass, and the rows already visited keep their new ticks.
void ListaDigitaisVisao::marca(const Regra& regra)
{
    try {
        for (int i = 0; i < lista_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = lista_->topLevelItem(i);
            if (item->flags() & Qt::ItemIsUserCheckable)
                item->setCheckState(0, regra(i, item->checkState(0) == Qt::Checked) ? Qt::Checked : Qt::Unchecked);
        }
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

// The scan starts at the top each time, so the same text lands on the same row again. A hit takes
// the keyboard focus away from the search box; without one, selection and focus stay as they were.
void ListaDigitaisVisao::pesquisa(const QString& texto, int coluna)
{
    if (texto.isEmpty())
        return;
    for (int i = 0; i < lista_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lista_->topLevelItem(i);
        if (item->text(coluna).contains(texto, Qt::CaseSensitive)) {
            lista_->setCurrentItem(item);
            lista_->scrollToItem(item);
            lista_->setFocus();
            return;
        }
    }
}

QMenu* ListaDigitaisVisao::criaMenu(const QList<QPair<QString, Regra>>& extras)
{
    auto* menu = new QMenu(lista_);
    menu->setObjectName(lista_->objectName() + QStringLiteral("Menu"));
    QList<QPair<QString, Regra>> itens{
        {QStringLiteral("Selecionar todos"), [](int, bool) { return true; }},
        {QStringLiteral("Desmarcar todos"), [](int, bool) { return false; }},
        {QStringLiteral("Inverter seleção"), [](int, bool marcado) { return !marcado; }},
    };
    itens += extras;
    for (const auto& item : std::as_const(itens)) {
        const Regra regra = item.second;
        // The lambda keeps this, so the ListaDigitaisVisao must live as long as its menu is in
        // use.
        QObject::connect(menu->addAction(item.first), &QAction::triggered, lista_, [this, regra] { marca(regra); });
    }
    QObject::connect(lista_, &QWidget::customContextMenuRequested, menu, [this, menu](const QPoint& ponto) {
        // A scroll area reports this point in viewport coordinates, hence the viewport and not the
        // list does the mapping.
        menu->popup(lista_->viewport()->mapToGlobal(ponto));
    });
    return menu;
}

// The page has no parent yet; the caller gives it one, as addTab does. Adding lista_ to the layout
// makes the page its parent, and TfmDigital finds the page through that link. The three public
// pointers are null until this call.
QWidget* ListaDigitaisVisao::criaPagina(int colunaPesquisa)
{
    auto* pagina = new QWidget;
    auto* v = new QVBoxLayout(pagina);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Pesquisa:"), pagina));
    edPesquisa = new QLineEdit(pagina);
    linha->addWidget(edPesquisa);
    lbContagem = new QLabel(pagina);
    linha->addWidget(lbContagem, 1, Qt::AlignRight);
    v->addLayout(linha);
    v->addWidget(lista_);
    timerPesquisa = new QTimer(pagina);
    timerPesquisa->setSingleShot(true);
    timerPesquisa->setInterval(500);
    // Starting a running timer restarts it: changes at 0, 200 and 400 ms give a single search, at
    // 900 ms.
    QObject::connect(edPesquisa, &QLineEdit::textChanged, timerPesquisa, qOverload<>(&QTimer::start));
    QObject::connect(timerPesquisa, &QTimer::timeout, lista_,
                     [this, colunaPesquisa] { pesquisa(edPesquisa->text(), colunaPesquisa); });
    return pagina;
}
