#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class Dataset;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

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
    // A flag: ticked stores `marcado`, unticked `desmarcado`; any other value shows unticked.
    void ligar(QCheckBox* caixa, const QString& campo, const QString& marcado = QStringLiteral("S"),
               const QString& desmarcado = QStringLiteral("N"));
    // A list whose items carry the stored values as their data; a value that no item
    // carries shows no item.
    void ligar(QComboBox* lista, const QString& campo);
    // Shows the current record again (after code changed its fields).
    void mostrar();

private:
    // Shows a field's value (null when there is none) and whether it may be changed.
    using Exibicao = std::function<void(const QVariant& valor, bool editavel)>;
    struct Ligacao
    {
        QPointer<QWidget> controle;
        QString campo;
        Exibicao exibir;
    };
    void adicionar(QWidget* controle, const QString& campo, Exibicao exibir);
    // What the operator changed goes into the record while it is being edited.
    void alterar(const QString& campo, const QVariant& valor);
    void mostrar(const Ligacao& ligacao);

    Dataset& dataset_;
    QList<Ligacao> ligacoes_;
};
