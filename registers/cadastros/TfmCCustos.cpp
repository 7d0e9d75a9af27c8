/*
 * Edits the description of one cost centre, looked up by id through the pidccusto parameter. The
 * screen label comes from Globais, so the title and the search follow whatever name is configured
 * there.
 */
#include "registers/cadastros/TfmCCustos.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/base/FonteDados.h"
#include "registers/cadastros/EditorColuna.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TfmCCustos::TfmCCustos(TdmDados& dados, QWidget* pai)
    : T_FPai(*dados.tbCCusto, pai),
      edDescricao(EditorColuna("edDescricao", QStringLiteral("tbccusto"), QStringLiteral("nomeccusto"), corpo()))
{
    setObjectName(QStringLiteral("fmCCustos"));
    Label1->setText(Globais::RotuloCCusto);
    const QString chave = QStringLiteral("pidccusto");
    dataset().setParametro(chave, QVariant()); // opens empty until a cost centre is looked up
    DtsPadrao->ligar(edDescricao, QStringLiteral("nomeccusto"));

    auto* campos = new QFormLayout(corpo());
    campos->addRow(QStringLiteral("Descrição"), edDescricao);
    resize(520, 220);

    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {Globais::RotuloCCusto};
    pesquisa.Campos = {QStringLiteral("nomeccusto"), QStringLiteral("idccusto")};
    pesquisa.Tabela = QStringLiteral("tbccusto");
    pesquisa.Titulo = QStringLiteral("Pesquisa de ") + Globais::RotuloCCusto;
    // The company id is written into the filter when the form is built: with company 3 it reads
    // idempresa = 3, and it stays so for this form even if the current company changes later.
    pesquisa.Filtro = QStringLiteral("idempresa = %1").arg(Globais::IdEmpresaAtual);
    pesquisa.Limite = QStringLiteral("200");
    // The 1 is the position of idccusto in Campos, the key for pidccusto; it has no heading in
    // Rotulos.
    setLocalizacao({pesquisa, 1, chave});
}

void TfmCCustos::ActIncluirExecute()
{
    T_FPai::ActIncluirExecute();
    edDescricao->setFocus();
}
