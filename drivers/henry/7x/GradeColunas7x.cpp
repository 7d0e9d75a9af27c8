/*
 * Shows a Dataset as a read-only text table, fetching cells on demand and resetting the whole
 * model whenever the dataset reports a change.
 */
#include "drivers/henry/7x/GradeColunas7x.h"

#include "core/data/Dataset.h"

GradeColunas7x::GradeColunas7x(QList<Coluna> colunas, Dataset* dataset, QObject* pai)
    : QAbstractTableModel(pai), colunas_(std::move(colunas)), dataset_(dataset)
{
    // A full reset makes views discard their indexes and ask for the row count again, as the rows
    // may have changed completely.
    connect(dataset, &Dataset::dadosMudaram, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int GradeColunas7x::rowCount(const QModelIndex& pai) const
{
    // A valid parent is a cell, which has no children in a flat table.
    return pai.isValid() || !dataset_->ativo() ? 0 : dataset_->registros();
}

int GradeColunas7x::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : int(colunas_.size());
}

QVariant GradeColunas7x::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid())
        return {};
    if (fundo_ && papel == Qt::BackgroundRole)
        return fundo_(indice.row());
    if (fundo_ && papel == Qt::ForegroundRole)
        return QColor(Qt::white);
    if (papel != Qt::DisplayRole)
        return {};
    // The field is found by name on each call, so the dataset's column order may differ from the
    // grid's; an unknown field shows an empty cell.
    const int coluna = int(dataset_->campos().indexOf(colunas_.at(indice.column()).campo));
    return coluna < 0 ? QVariant() : QVariant(dataset_->valorEm(indice.row(), coluna).toString().trimmed());
}

QVariant GradeColunas7x::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < colunas_.size())
        return colunas_.at(secao).titulo;
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}
