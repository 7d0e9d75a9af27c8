/*
 * Works out which main-window commands an operator may use. Calcula() goes through the fixed item
 * list, asks a callback for the group's flag of each governed item and stores one visibility per
 * name, then applies the restrictions of type "U". DoOperador() supplies that callback from the
 * database row of the group, and SemGrupo() supplies one that refuses everything. Stored flags
 * ignore the menu tree, so permitido() climbs the parents when a command is about to run.
 */
#include "app/PermissoesMenu.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"

#include <QSqlQuery>

namespace {

PermissoesMenu::Item grupo(const char* nome, const char* pai = "")
{
    return {QString::fromLatin1(nome), QString::fromLatin1(pai), true, {}};
}

// An item without a group column: it is visible unless the operator's type hides it.
PermissoesMenu::Item livre(const char* nome, const char* pai = "")
{
    return {QString::fromLatin1(nome), QString::fromLatin1(pai), false, {}};
}

// A button copies the visibility of another item and has no parent, so permitido() looks only at
// the button's own flag.
PermissoesMenu::Item botao(const char* nome, const char* comoItem)
{
    return {QString::fromLatin1(nome), {}, false, QString::fromLatin1(comoItem)};
}

// What an operator of type "U" never sees.
const char* const OcultosUsuario[] = {"m2",   "m3",   "Alterar1", "ATIVARDESATIVAR1",
                                      "m11",  "m12",  "m13",      "m15",
                                      "m151", "m152", "m17",      "m18",
                                      "m19",  "m16",  "m110",     "m111",
                                      "bm1",  "bm7",  "AAA2"};

// Maps each name to its parent, built once from Itens(). Names are compared with regard to case,
// so a parent must be spelt exactly as in its own entry ("M1", but "m2").
const QHash<QString, QString>& pais()
{
    static const QHash<QString, QString> mapa = [] {
        QHash<QString, QString> m;
        for (const PermissoesMenu::Item& item : PermissoesMenu::Itens())
            m.insert(item.nome, item.pai);
        return m;
    }();
    return mapa;
}

} // namespace

// The order matters to Calcula(): a button must come after the item it copies, as "bm7" comes
// after "m21". Placed earlier it would find no flag yet and count as visible.
const QList<PermissoesMenu::Item>& PermissoesMenu::Itens()
{
    static const QList<Item> itens = {
        grupo("M1"),
        grupo("m11", "M1"),
        grupo("m12", "M1"),
        grupo("m13", "M1"),
        grupo("m14", "M1"),
        grupo("m17", "M1"),
        grupo("m15", "M1"),
        grupo("m151", "m15"),
        grupo("m152", "m15"),
        grupo("m18", "M1"),
        grupo("m19", "M1"),
        grupo("m110", "M1"),
        grupo("m2"),
        grupo("m21", "m2"),
        grupo("m22", "m2"),
        grupo("m24", "m2"),
        livre("Confirmartrocadebobina1", "m2"),
        grupo("m4"),
        grupo("m41", "m4"),
        grupo("m42", "m4"),
        grupo("m43", "m4"),
        grupo("m3"),
        grupo("m31", "m3"),
        grupo("m32", "m3"),
        grupo("m33", "m3"),
        livre("ImportarAFD1", "m3"),
        grupo("m34", "m3"),
        grupo("m111", "m3"),
        livre("Exportarafd1", "m3"),
        grupo("m16", "m3"),
        grupo("m36", "m3"),
        grupo("m35", "m3"),
        grupo("m37", "m3"),
        grupo("m38", "m3"),
        grupo("m39", "m3"),
        grupo("m310", "m3"),
        grupo("m311", "m3"),
        grupo("m312", "m3"),
        livre("RecebimentodebiometriasACESSO1", "m3"),
        livre("Enviodebiometrias1", "m3"),
        botao("bm7", "m21"),
        botao("bm1", "m11"),
        botao("bm3", "m14"),
        livre("AAA2"),
        livre("Alterar1"),
        livre("ATIVARDESATIVAR1"),
    };
    return itens;
}

// With a group row holding "N" in column m11, "m11" is stored as hidden, and "bm1", which copies
// it, is hidden too. With "S" both are visible, until the pass for type "U" hides them again.
PermissoesMenu PermissoesMenu::Calcula(const ColunaGrupo& grupo, const QString& tipoUsuario)
{
    PermissoesMenu p;
    for (const Item& item : Itens()) {
        bool visivel = true;
        if (item.doGrupo) {
            // A column that exists must hold exactly "S", so an empty text hides the item.
            if (const std::optional<QString> valor = grupo(item.nome))
                visivel = *valor == QLatin1String("S");
        }
        if (!item.comoItem.isEmpty())
            visivel = p.visivel(item.comoItem);
        p.visiveis_.insert(item.nome, visivel);
    }
    // Runs last so that it overrides an "S" of the group. Buttons were already copied by then and
    // need their own entries: "bm7" follows "m21", which stays visible in itself although its menu
    // "m2" is hidden.
    if (tipoUsuario == QLatin1String("U")) {
        for (const char* nome : OcultosUsuario)
            p.visiveis_.insert(QString::fromLatin1(nome), false);
    }
    return p;
}

// Answers "N" for any column, which hides the governed items and the buttons that copy them. Items
// without a column stay visible, except those type "U" loses.
PermissoesMenu PermissoesMenu::SemGrupo(const QString& tipoUsuario)
{
    return Calcula([](const QString&) { return std::optional<QString>(QStringLiteral("N")); }, tipoUsuario);
}

PermissoesMenu PermissoesMenu::DoOperador(TdmDados& dados, int idPermisso, const QString& tipoUsuario)
{
    QSqlQuery q(dados.banco());
    q.prepare(QStringLiteral("select idgrupousuario from tbpermisso where idpermisso = :pidpermisso"));
    q.bindValue(QStringLiteral(":pidpermisso"), idPermisso);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Leitura do grupo do operador"), q.lastError());
    // A missing operator row and a null group id both end up as a null value and are treated
    // alike.
    const QVariant idGrupo = q.next() ? q.value(0) : QVariant();
    if (idGrupo.isNull())
        return SemGrupo(tipoUsuario);

    // The dataset is shared through `dados`, so it is closed and opened again with this operator's
    // group. It is not closed again here.
    Dataset& grupo = *dados.tbGrupoUsuario;
    grupo.fechar();
    grupo.setParametro(QStringLiteral("pidgrupousuario"), idGrupo);
    grupo.abrir();
    if (grupo.vazio())
        return SemGrupo(tipoUsuario);
    // The callback holds a reference to the dataset, which is enough because Calcula() calls it
    // only while running and does not keep it.
    return Calcula(
        [&grupo](const QString& coluna) -> std::optional<QString> {
            if (!grupo.temCampo(coluna))
                return std::nullopt;
            return grupo.texto(coluna);
        },
        tipoUsuario);
}

bool PermissoesMenu::visivel(const QString& nome) const
{
    return visiveis_.value(nome, true);
}

// For "m151" it tests "m151", then "m15", then "M1", and stops at the empty parent. One hidden
// step is enough to refuse. A name outside the table has no parent and is visible by default, so
// it is allowed.
bool PermissoesMenu::permitido(const QString& nome) const
{
    for (QString n = nome; !n.isEmpty(); n = pais().value(n)) {
        if (!visivel(n))
            return false;
    }
    return true;
}
