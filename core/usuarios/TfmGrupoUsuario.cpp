/*
 * Builds the window for one user group: a name box and one check box per menu permission, bound to
 * the group dataset through DtsPadrao. The boxes come from the list PermissoesGrupo() returns, so
 * that list alone decides which flags are offered. Values written straight to the dataset, by the
 * insert rule or the mark-all buttons, reach the screen through DtsPadrao->mostrar().
 */
#include "core/usuarios/TfmGrupoUsuario.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/base/FonteDados.h"
#include "core/usuarios/PermissoesGrupo.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TfmGrupoUsuario::TfmGrupoUsuario(TdmDados& dados, QWidget* pai) : T_FPai(*dados.tbGrupoUsuario, pai)
{
    setObjectName(QStringLiteral("fmGrupoUsuario"));
    Label1->setText(QStringLiteral("Grupos de usuários"));
    // ActIncluirExecute relies on these rules for the flags of a new group, so they go on before a
    // record can be inserted here.
    InstalaRegrasGrupoUsuario(dataset());
    const QString chave = QStringLiteral("pidgrupousuario");
    dataset().setParametro(chave, QVariant()); // opens empty until a group is looked up

    edDescricao = new QLineEdit(corpo());
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    DtsPadrao->ligar(edDescricao, QStringLiteral("descricao"));
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Descrição"), edDescricao);

    auto* painel = new QWidget;
    painel->setObjectName(QStringLiteral("pnPermissoes"));
    auto* caixas = new QVBoxLayout(painel);
    for (const PermissaoGrupo& permissao : PermissoesGrupo()) {
        auto* caixa = new QCheckBox(permissao.legenda, painel);
        caixa->setObjectName(QStringLiteral("ck") + permissao.coluna);
        DtsPadrao->ligar(caixa, permissao.coluna);
        caixas->addWidget(caixa);
    }
    auto* rolagem = new QScrollArea(corpo());
    rolagem->setWidget(painel);
    // The panel follows the width of the scroll area; only its height needs scrolling when there
    // are many flags.
    rolagem->setWidgetResizable(true);

    btMarcarTodos = new QPushButton(QStringLiteral("Marcar todos"), corpo());
    btMarcarTodos->setObjectName(QStringLiteral("btMarcarTodos"));
    btDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar todos"), corpo());
    btDesmarcarTodos->setObjectName(QStringLiteral("btDesmarcarTodos"));
    connect(btMarcarTodos, &QPushButton::clicked, this, [this]() { marcaTodos(QStringLiteral("S")); });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this]() { marcaTodos(QStringLiteral("N")); });
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btMarcarTodos);
    botoes->addWidget(btDesmarcarTodos);
    botoes->addStretch();

    auto* layout = new QVBoxLayout(corpo());
    layout->addLayout(campos);
    layout->addWidget(rolagem, 1);
    layout->addLayout(botoes);
    resize(520, 600);

    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {QStringLiteral("Nome")};
    pesquisa.Campos = {QStringLiteral("descricao"), QStringLiteral("idgrupousuario")};
    pesquisa.Tabela = QStringLiteral("tbgrupousuario");
    pesquisa.Titulo = QStringLiteral("Pesquisa de Grupos de Usuários");
    pesquisa.Limite = QStringLiteral("200");
    // The 1 counts from zero in Campos: the idgrupousuario of the chosen row goes to the parameter
    // that was set to null above.
    setLocalizacao({pesquisa, 1, chave});
}

void TfmGrupoUsuario::ActIncluirExecute()
{
    T_FPai::ActIncluirExecute();
    DtsPadrao->mostrar(); // the new-record rule set the flags
    edDescricao->setFocus();
}

// The flags are changed in the dataset, not in the boxes, so the boxes must be refreshed from it
// afterwards. The buttons pass "S" or "N".
void TfmGrupoUsuario::marcaTodos(const QString& valor)
{
    MarcaPermissoes(dataset(), valor);
    DtsPadrao->mostrar();
}
