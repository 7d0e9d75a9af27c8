/*
 * Sets, inverts and reads the check boxes of a tree's top-level items; child items are not
 * visited. The menu entries go through MarcaTodos and then a callback, where the caller can
 * refresh whatever depends on the ticks. Changing a tick here does not repaint the line:
 * PintaMarcacao is a separate call.
 */
#include "core/ui/MarcacaoLista.h"

#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

namespace MarcacaoLista {

namespace {

void Inverte(QTreeWidgetItem* item)
{
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace

void PintaMarcacao(QTreeWidgetItem* item)
{
    const QColor fundo = item->checkState(0) == Qt::Checked ? FundoMarcado : QColor(Qt::white);
    for (int c = 0; c < item->columnCount(); ++c)
        item->setBackground(c, fundo);
}

void MarcaTodos(QTreeWidget* lista, Modo modo)
{
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lista->topLevelItem(i);
        if (modo == Modo::Inverter)
            Inverte(item);
        else
            item->setCheckState(0, modo == Modo::Marcar ? Qt::Checked : Qt::Unchecked);
    }
}

void InverteFaixa(QTreeWidget* lista, int de, int ate)
{
    // The lower end is raised to 0 and rows past the last give no item, so 5 to 2 inverts rows 2
    // to 5, and -1 to -1 inverts none.
    for (int i = std::max(0, std::min(de, ate)); i <= std::max(de, ate); ++i)
        if (QTreeWidgetItem* item = lista->topLevelItem(i))
            Inverte(item);
}

QList<int> LinhasAlvo(const QTreeWidget* lista, bool comShift)
{
    QList<int> linhas;
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lista->topLevelItem(i);
        if (comShift ? item->checkState(0) == Qt::Checked : item == lista->currentItem())
            linhas << i;
    }
    return linhas;
}

void AdicionaEntradas(QMenu* menu, QTreeWidget* lista, const QStringList& textos, const std::function<void()>& depois)
{
    const Modo modos[] = {Modo::Marcar, Modo::Desmarcar, Modo::Inverter};
    // The action holds `lista` as a bare pointer, so the list must outlive the menu.
    for (int i = 0; i < 3; ++i)
        menu->addAction(textos.value(i), menu, [lista, modo = modos[i], depois] {
            MarcaTodos(lista, modo);
            if (depois)
                depois();
        });
}

} // namespace MarcacaoLista
