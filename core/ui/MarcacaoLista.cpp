#include "core/ui/MarcacaoLista.h"

#include <QTreeWidget>

void MarcaLinhas(QTreeWidget& lista, Marcacao marcacao)
{
    for (int i = 0; i < lista.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lista.topLevelItem(i);
        const bool marcado = marcacao == Marcacao::Marca ||
                             (marcacao == Marcacao::Inverte && item->checkState(0) != Qt::Checked);
        item->setCheckState(0, marcado ? Qt::Checked : Qt::Unchecked);
    }
}
