/*
 * Edits a clock group's description and, in a panel below it, the clocks that belong to the group.
 * The panel works on a master id, which the form passes on whenever the dataset changes record or
 * state. That id is 0 during an insertion, so a new group has to be saved and reopened by its key
 * before clocks can be attached to it.
 */
#include "registers/cadastros/TfGrupoRelogio.h"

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

namespace {

const QString ParametroChave = QStringLiteral("pidgruporelogio");

} // namespace

// The panel gets the link table, its group column and a callback that runs its steps through this
// form's executar. The callback holds this, so the panel must not call it after the form is gone.
TfGrupoRelogio::TfGrupoRelogio(TdmDados& dados, QWidget* pai)
    : T_FPai(*dados.tbGrupoRelogio, pai),
      edDescricao(EditorColuna("edDescricao", QStringLiteral("tbgruporelogio"), QStringLiteral("descricao"),
                               corpo())),
      quadroColetores(new QuadroColetores(
          {QStringLiteral("tbgruporelogiocoletor"), QStringLiteral("idgruporelogio")}, dados,
          [this](const std::function<void()>& passo) { return executar(passo); }, {false, {}, {}}))
{
    setObjectName(QStringLiteral("fGrupoRelogio"));
    Label1->setText(QStringLiteral("Grupos de relógios"));
    dataset().setParametro(ParametroChave, QVariant()); // opens empty until a group is looked up
    DtsPadrao->ligar(edDescricao, QStringLiteral("descricao"));
    // Drops every connection from the search field to this form; it has to come after the base
    // constructor, which runs first.
    disconnect(edPesquisa, nullptr, this, nullptr);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Descrição"), edDescricao);
    auto* grupo = new QGroupBox(QStringLiteral("Relógios"), corpo());
    (new QVBoxLayout(grupo))->addWidget(quadroColetores);
    auto* layout = new QVBoxLayout(corpo());
    layout->addLayout(campos);
    layout->addWidget(grupo, 1);
    resize(560, 460);

    // Both signals are needed: one follows a move to another record, the other the start or end of
    // an insertion, where idGrupo switches between 0 and a real id.
    connect(&dataset(), &Dataset::registroMudou, this, [this] { quadroColetores->setMestre(idGrupo()); });
    connect(&dataset(), &Dataset::estadoMudou, this, [this] { quadroColetores->setMestre(idGrupo()); });

    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {QStringLiteral("Descrição")};
    pesquisa.Campos = {QStringLiteral("descricao"), QStringLiteral("idgruporelogio")};
    pesquisa.Tabela = QStringLiteral("tbgruporelogio");
    pesquisa.Titulo = QStringLiteral("Pesquisa de Grupos de Relógios");
    pesquisa.Limite = QStringLiteral("200");
    setLocalizacao({pesquisa, 1, ParametroChave});
}

void TfGrupoRelogio::ActIncluirExecute()
{
    T_FPai::ActIncluirExecute();
    edDescricao->setFocus();
}

void TfGrupoRelogio::ActGravarExecute()
{
    // Read before the base save, because a successful save leaves the inserting state and the two
    // cases could no longer be told apart.
    const bool novo = dataset().estado() == Dataset::Estado::Inserindo;
    T_FPai::ActGravarExecute();
    // An edited group already has its key in the parameter's lookup, and a save that did not end
    // in browsing has no new row to reopen.
    if (!novo || dataset().estado() != Dataset::Estado::Navegando)
        return;
    // The saved row holds the key the database gave it.
    const QVariant id = dataset().campo(QStringLiteral("idgruporelogio"));
    executar([&] {
        dataset().fechar();
        dataset().setParametro(ParametroChave, id);
        dataset().abrir();
    });
}

int TfGrupoRelogio::idGrupo() const
{
    const Dataset& d = dataset();
    // During an insertion the row has no database key yet, so it counts as no group, just like a
    // closed or empty dataset.
    if (!d.ativo() || d.vazio() || d.estado() == Dataset::Estado::Inserindo)
        return 0;
    return d.inteiro(QStringLiteral("idgruporelogio"));
}
