/*
 * Presents chosen columns of a source model as a flat table with its own titles. mapear() looks
 * each field up among the source's header names and stores its column in fonte_, which both
 * mapping methods then use to translate indexes; rows keep their numbers. A reset of the source
 * rebuilds that table, since its columns may have changed.
 */
#include "core/ui/ColunasGrade.h"

ColunasGrade::ColunasGrade(QStringList titulos, QStringList campos, QAbstractItemModel* fonte, QObject* pai)
    : QAbstractProxyModel(pai), titulos_(std::move(titulos)), campos_(std::move(campos))
{
    setSourceModel(fonte);
    connect(fonte, &QAbstractItemModel::modelAboutToBeReset, this, [this]() { beginResetModel(); });
    // The mapping is rebuilt before endResetModel(), because views query the model again as soon
    // as that is called.
    connect(fonte, &QAbstractItemModel::modelReset, this, [this]() {
        mapear();
        endResetModel();
    });
    mapear();
}

int ColunasGrade::rowCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : sourceModel()->rowCount();
}

int ColunasGrade::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : static_cast<int>(campos_.size());
}

QModelIndex ColunasGrade::index(int linha, int coluna, const QModelIndex& pai) const
{
    const bool dentro = linha >= 0 && linha < rowCount() && coluna >= 0 && coluna < columnCount();
    return pai.isValid() || !dentro ? QModelIndex() : createIndex(linha, coluna);
}

QModelIndex ColunasGrade::mapToSource(const QModelIndex& indice) const
{
    // index() hands out only columns below campos_.size(), and fonte_ has one entry per field, so
    // the subscript stays in range.
    if (!indice.isValid() || fonte_[indice.column()] < 0)
        return {};
    return sourceModel()->index(indice.row(), fonte_[indice.column()]);
}

QModelIndex ColunasGrade::mapFromSource(const QModelIndex& indice) const
{
    // With fonte_ {4, -1, 2}, source column 2 maps to column 2 here, and source column 0, which is
    // not shown, gives an invalid index.
    const int coluna = indice.isValid() ? static_cast<int>(fonte_.indexOf(indice.column())) : -1;
    return coluna < 0 ? QModelIndex() : index(indice.row(), coluna);
}

QVariant ColunasGrade::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < titulos_.size())
        return titulos_[secao];
    return {};
}

// Fields "nome", "pis" over source columns "PIS", "ID", "Nome" give fonte_ {2, 0}. A field not
// found still adds its -1, which keeps the later entries aligned with campos_ and titulos_.
void ColunasGrade::mapear()
{
    fonte_.clear();
    const int total = sourceModel()->columnCount();
    for (const QString& campo : std::as_const(campos_)) {
        int achada = -1;
        for (int i = 0; i < total && achada < 0; ++i) {
            const QString nome = sourceModel()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (nome.compare(campo, Qt::CaseInsensitive) == 0)
                achada = i;
        }
        fonte_ << achada;
    }
}
