#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class Dataset;

// Some columns of a dataset, in the order and with the titles of a grid of the 7X
// windows; rebuilt whenever the dataset's rows change.
class GradeColunas7x : public QAbstractTableModel
{
public:
    struct Coluna
    {
        QString campo;
        QString titulo;
    };

    GradeColunas7x(QList<Coluna> colunas, Dataset* dataset, QObject* pai);
    // Rows drawn in white on the colour the function gives for the row.
    void defineCores(std::function<QColor(int linha)> fundo) { fundo_ = std::move(fundo); }

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

private:
    QList<Coluna> colunas_;
    Dataset* dataset_;
    std::function<QColor(int)> fundo_;
};
