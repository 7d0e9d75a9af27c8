/*
 * Edits a department's description and export code, with a panel for the clocks linked to it. The
 * form owns the layout and the lookup, while the panel does the linking for whichever department
 * id it is given. Changes of record or state in the dataset refresh that id, and 0 means that
 * there is no saved department to link to.
 */
#include "registers/cadastros/TfmDeptos.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/base/FonteDados.h"
#include "registers/cadastros/EditorColuna.h"
#include "registers/cadastros/QuadroColetores.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The list and button members are plain copies of the panel's own pointers. Members are
// initialised in declaration order, so quadroColetores must stay declared before them in the
// class, or they would be read through an unset pointer. Unlike the clock groups, this panel
// receives the questions to ask before adding or removing every clock.
TfmDeptos::TfmDeptos(TdmDados& dados, QWidget* pai)
    : T_FPai(*dados.tbDepto, pai), edDescricao(EditorColuna("edDescricao", QStringLiteral("tbdepto"),
                                                            QStringLiteral("nomedepto"), corpo())),
      edCodigo(EditorColuna("edCodigo", QStringLiteral("tbdepto"), QStringLiteral("codigoexporta"), corpo())),
      quadroColetores(new QuadroColetores(
          {QStringLiteral("tbdeptocoletor"), QStringLiteral("iddepto")}, dados,
          [this](const std::function<void()>& passo) { return executar(passo); },
          {true, QStringLiteral("Deseja realmente adicionar todos os coletores ao departamento?"),
           QStringLiteral("Deseja realmente remover todos os coletores do departamento?")})),
      lbColetores(quadroColetores->lbColetores), btAdicionar(quadroColetores->btAdicionar),
      btRemover(quadroColetores->btRemover), btAdicionarTodos(quadroColetores->btAdicionarTodos),
      btRemoverTodos(quadroColetores->btRemoverTodos)
{
    setObjectName(QStringLiteral("fmDeptos"));
    Label1->setText(Globais::RotuloDepto);
    const QString chave = QStringLiteral("piddepto");
    dataset().setParametro(chave, QVariant()); // opens empty until a department is looked up
    DtsPadrao->ligar(edDescricao, QStringLiteral("nomedepto"));
    DtsPadrao->ligar(edCodigo, QStringLiteral("codigoexporta"));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Descrição"), edDescricao);
    campos->addRow(QStringLiteral("Código para exportação"), edCodigo);

    auto* grupo = new QGroupBox(QStringLiteral("Coletores do departamento"), corpo());
    (new QVBoxLayout(grupo))->addWidget(quadroColetores);

    auto* layout = new QVBoxLayout(corpo());
    layout->addLayout(campos);
    layout->addWidget(grupo, 1);
    resize(560, 460);

    // Starting or leaving an insertion may change the state without a move to another record, so
    // both signals pass the id on.
    connect(&dataset(), &Dataset::registroMudou, this, [this] { quadroColetores->setMestre(idDepto()); });
    connect(&dataset(), &Dataset::estadoMudou, this, [this] { quadroColetores->setMestre(idDepto()); });

    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {QStringLiteral("Código de exportação"), Globais::RotuloDepto};
    pesquisa.Campos = {QStringLiteral("codigoexporta"), QStringLiteral("nomedepto"),
                       QStringLiteral("iddepto")};
    pesquisa.Tabela = QStringLiteral("tbdepto");
    pesquisa.Titulo = QStringLiteral("Pesquisa de ") + Globais::RotuloDepto;
    pesquisa.Limite = QStringLiteral("200");
    // The 2 is the position of iddepto in Campos, after the two columns that have headings;
    // reordering Campos means changing this number too.
    setLocalizacao({pesquisa, 2, chave});
}

void TfmDeptos::ActIncluirExecute()
{
    T_FPai::ActIncluirExecute();
    edDescricao->setFocus();
}

int TfmDeptos::idDepto() const
{
    const Dataset& d = dataset();
    // The state test matters on its own: a row being inserted makes the dataset active and
    // possibly not empty, yet there is no key to link clocks to.
    if (!d.ativo() || d.vazio() || d.estado() == Dataset::Estado::Inserindo)
        return 0;
    return d.inteiro(QStringLiteral("iddepto"));
}
