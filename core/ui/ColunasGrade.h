#pragma once

#include <QAbstractProxyModel>
#include <QList>
#include <QStringList>

// The columns a grid shows of a dataset's rows: the named fields (compared without
// regard to case), in the order given, under the titles given. A field the dataset does
// not select shows empty cells; the mapping follows every reset of the dataset.
class ColunasGrade : public QAbstractProxyModel
{
public:
    ColunasGrade(QStringList titulos, QStringList campos, QAbstractItemModel* fonte, QObject* pai);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QModelIndex index(int linha, int coluna, const QModelIndex& pai = {}) const override;
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    QModelIndex mapToSource(const QModelIndex& indice) const override;
    QModelIndex mapFromSource(const QModelIndex& indice) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

private:
    void mapear();

    QStringList titulos_;
    QStringList campos_;
    QList<int> fonte_; // the dataset column of each field; -1 while it is not selected
};
