#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Dataset;
class QLineEdit;

// The data source of a register window: its editors show the fields of the
// dataset's current record, and what the operator types goes into the record while
// the dataset is editing or inserting. Typing never starts an edit: editors are
// read-only while the dataset is browsing.
class FonteDados : public QObject
{
    Q_OBJECT

public:
    FonteDados(Dataset& dataset, QObject* pai);

    Dataset& dataset() const { return dataset_; }
    void ligar(QLineEdit* editor, const QString& campo);

private:
    struct Ligacao
    {
        QPointer<QLineEdit> editor;
        QString campo;
    };
    void mostrar();
    void mostrar(const Ligacao& ligacao);

    Dataset& dataset_;
    QList<Ligacao> ligacoes_;
};
