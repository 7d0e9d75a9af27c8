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
class QRadioButton;
class QWidget;

// The data source of a register window: its editors show the fields of the
// dataset's current record, and what the operator types goes into the record while
// the dataset is editing or inserting. Typing never starts an edit, and editors are
// read-only while the dataset is browsing, unless the source edits on its own: then
// the first change of a browsed record puts it into editing.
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
    // A date shown and typed as dd/mm/yyyy; a text that is no date leaves the field empty.
    void ligarData(QLineEdit* editor, const QString& campo);
    // One option of a choice: shown ticked when the field holds `valor`, which a click
    // stores; no option is ticked while the field holds none of theirs.
    void ligar(QRadioButton* opcao, const QString& campo, const QString& valor);
    // A list whose items carry the stored values as their data; a value that no item
    // carries shows no item.
    void ligar(QComboBox* lista, const QString& campo);
    // Shows the current record again (after code changed its fields).
    void mostrar();
    // A change of a browsed record starts its edit (off by default).
    void setAutoEdicao(bool autoEdicao);
    // A bound control that only shows its field.
    void somenteLeitura(QWidget* controle);

private:
    // Shows a field's value (null when there is none) and whether it may be changed.
    using Exibicao = std::function<void(const QVariant& valor, bool editavel)>;
    struct Ligacao
    {
        QPointer<QWidget> controle;
        QString campo;
        Exibicao exibir;
        bool leitura = false;
    };
    void adicionar(QWidget* controle, const QString& campo, Exibicao exibir);
    // What the operator changed goes into the record while it is being edited.
    void alterar(const QString& campo, const QVariant& valor);
    void mostrar(const Ligacao& ligacao);

    Dataset& dataset_;
    QList<Ligacao> ligacoes_;
    bool autoEdicao_ = false;
    bool iniciandoEdicao_ = false;
};
