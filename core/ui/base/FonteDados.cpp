/*
 * Binds Qt editors to the fields of one dataset, in both directions. A ligar call connects the
 * control's signal to alterar, which writes into the record, and gives adicionar a closure that
 * paints the control. The dataset's signals lead to mostrar, which runs the stored closures again.
 * The connected signals (textEdited, clicked, activated) are not emitted by setText, setChecked or
 * setCurrentIndex, so painting a control does not write its value back.
 */
#include "core/ui/base/FonteDados.h"

#include "core/data/Dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace {

bool emEdicao(const Dataset& ds)
{
    return ds.estado() == Dataset::Estado::Editando || ds.estado() == Dataset::Estado::Inserindo;
}

} // namespace

FonteDados::FonteDados(Dataset& dataset, QObject* pai) : QObject(pai), dataset_(dataset)
{
    setObjectName(QStringLiteral("DtsPadrao"));
    // The empty qOverload picks the mostrar without parameters; the other overload paints a single
    // binding.
    connect(&dataset_, &Dataset::registroMudou, this, qOverload<>(&FonteDados::mostrar));
    connect(&dataset_, &Dataset::dadosMudaram, this, qOverload<>(&FonteDados::mostrar));
    connect(&dataset_, &Dataset::estadoMudou, this, qOverload<>(&FonteDados::mostrar));
}

void FonteDados::ligar(QLineEdit* editor, const QString& campo)
{
    connect(editor, &QLineEdit::textEdited, this, [this, campo](const QString& texto) {
        // An emptied editor stores a null value, not an empty string.
        alterar(campo, texto.isEmpty() ? QVariant() : QVariant(texto));
    });
    adicionar(editor, campo, [editor](const QVariant& valor, bool editavel) {
        editor->setText(valor.toString());
        editor->setReadOnly(!editavel);
    });
}

void FonteDados::ligarData(QLineEdit* editor, const QString& campo)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    connect(editor, &QLineEdit::textEdited, this, [this, campo, formato](const QString& texto) {
        const QDate data = QDate::fromString(texto, formato);
        alterar(campo, data.isValid() ? QVariant(data) : QVariant());
    });
    adicionar(editor, campo, [editor, formato](const QVariant& valor, bool editavel) {
        editor->setText(valor.isNull() ? QString() : valor.toDate().toString(formato));
        editor->setReadOnly(!editavel);
    });
}

void FonteDados::ligar(QRadioButton* opcao, const QString& campo, const QString& valor)
{
    opcao->setAutoExclusive(false); // the field, not the group, says which option is ticked
    connect(opcao, &QRadioButton::clicked, this, [this, campo, valor] {
        alterar(campo, valor);
        // With exclusivity off, a click on the ticked option unticks it. Painting again from the
        // field ticks it back and clears the other options bound to the same field.
        mostrar();
    });
    adicionar(opcao, campo, [opcao, valor](const QVariant& v, bool editavel) {
        // The null test keeps a null field, whose text is empty, from ticking an option whose
        // value is an empty string.
        opcao->setChecked(!v.isNull() && v.toString() == valor);
        opcao->setEnabled(editavel);
    });
}

void FonteDados::ligar(QCheckBox* caixa, const QString& campo, const QString& marcado,
                       const QString& desmarcado)
{
    connect(caixa, &QCheckBox::clicked, this, [this, campo, marcado, desmarcado](bool ticado) {
        alterar(campo, ticado ? marcado : desmarcado);
    });
    adicionar(caixa, campo, [caixa, marcado](const QVariant& valor, bool editavel) {
        caixa->setChecked(!valor.isNull() && valor.toString() == marcado);
        caixa->setEnabled(editavel);
    });
}

void FonteDados::ligar(QComboBox* lista, const QString& campo)
{
    connect(lista, &QComboBox::activated, this,
            [this, lista, campo](int indice) { alterar(campo, lista->itemData(indice)); });
    adicionar(lista, campo, [lista](const QVariant& valor, bool editavel) {
        // Stays -1 for a null field, which clears the selection. When two items carry the same
        // value, the first one is shown.
        int indice = -1;
        // Compared as text: the database's integer types differ from the items' data.
        for (int i = 0; i < lista->count() && indice < 0 && !valor.isNull(); ++i)
            if (lista->itemData(i).toString() == valor.toString())
                indice = i;
        lista->setCurrentIndex(indice);
        lista->setEnabled(editavel);
    });
}

void FonteDados::adicionar(QWidget* controle, const QString& campo, Exibicao exibir)
{
    // The control is held by a QPointer, so a binding may outlive its control. The new binding is
    // painted at once, because the dataset may already be open and send no signal.
    ligacoes_.append({controle, campo, std::move(exibir)});
    mostrar(ligacoes_.last());
}

void FonteDados::setAutoEdicao(bool autoEdicao)
{
    autoEdicao_ = autoEdicao;
    mostrar();
}

void FonteDados::somenteLeitura(QWidget* controle)
{
    // Goes on after a match, since one control may have several bindings. A control without a
    // binding yet is not affected, so ligar must come first.
    for (Ligacao& ligacao : ligacoes_) {
        if (ligacao.controle == controle) {
            ligacao.leitura = true;
            mostrar(ligacao);
        }
    }
}

void FonteDados::alterar(const QString& campo, const QVariant& valor)
{
    if (autoEdicao_ && dataset_.estado() == Dataset::Estado::Navegando && dataset_.posicao() >= 0) {
        // The controls already show the record; shown again now, the change the operator
        // is making would be lost.
        const QScopedValueRollback<bool> calado(iniciandoEdicao_, true);
        // The rollback object resets the flag at the end of this block, also when editar throws,
        // so later signals paint again.
        dataset_.editar();
    }
    // The state is read again because editar may just have changed it. In any other state the
    // change is dropped.
    if (emEdicao(dataset_))
        dataset_.setCampo(campo, valor);
}

void FonteDados::mostrar()
{
    if (iniciandoEdicao_)
        return;
    for (const Ligacao& ligacao : ligacoes_)
        mostrar(ligacao);
}

void FonteDados::mostrar(const Ligacao& ligacao)
{
    if (!ligacao.controle)
        return;
    // Without a current row, or for a field the dataset lacks, the control is painted with a null
    // value.
    const bool temValor = dataset_.temCampo(ligacao.campo) && dataset_.posicao() >= 0;
    // With automatic editing on, a browsed row is editable, but a dataset without a current row
    // stays read-only until an insertion starts.
    const bool editavel =
        emEdicao(dataset_) || (autoEdicao_ && temValor && dataset_.estado() == Dataset::Estado::Navegando);
    ligacao.exibir(temValor ? dataset_.campo(ligacao.campo) : QVariant(), editavel && !ligacao.leitura);
}
