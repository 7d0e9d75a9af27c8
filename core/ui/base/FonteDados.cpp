#include "core/ui/base/FonteDados.h"

#include "core/data/Dataset.h"

#include <QLineEdit>

namespace {

bool emEdicao(const Dataset& ds)
{
    return ds.estado() == Dataset::Estado::Editando || ds.estado() == Dataset::Estado::Inserindo;
}

} // namespace

FonteDados::FonteDados(Dataset& dataset, QObject* pai) : QObject(pai), dataset_(dataset)
{
    setObjectName(QStringLiteral("DtsPadrao"));
    connect(&dataset_, &Dataset::registroMudou, this, qOverload<>(&FonteDados::mostrar));
    connect(&dataset_, &Dataset::dadosMudaram, this, qOverload<>(&FonteDados::mostrar));
    connect(&dataset_, &Dataset::estadoMudou, this, qOverload<>(&FonteDados::mostrar));
}

void FonteDados::ligar(QLineEdit* editor, const QString& campo)
{
    ligacoes_.append({editor, campo});
    connect(editor, &QLineEdit::textEdited, this, [this, campo](const QString& texto) {
        if (emEdicao(dataset_))
            dataset_.setCampo(campo, texto.isEmpty() ? QVariant() : QVariant(texto));
    });
    mostrar(ligacoes_.last());
}

void FonteDados::mostrar()
{
    for (const Ligacao& ligacao : ligacoes_)
        mostrar(ligacao);
}

void FonteDados::mostrar(const Ligacao& ligacao)
{
    if (!ligacao.editor)
        return;
    const bool temValor = dataset_.temCampo(ligacao.campo) && dataset_.posicao() >= 0;
    ligacao.editor->setText(temValor ? dataset_.texto(ligacao.campo) : QString());
    ligacao.editor->setReadOnly(!emEdicao(dataset_));
}
