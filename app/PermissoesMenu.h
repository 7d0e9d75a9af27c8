#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TdmDados;

// Which commands of the main window an operator may use: the flags of the operator's
// group (one tbgrupousuario column per main-menu item with an "m" name) and the
// operator's type ("U" loses the maintenance commands). A name the table does not
// know is always allowed.
class PermissoesMenu
{
public:
    struct Item
    {
        QString nome;
        QString pai;      // the menu holding it; empty at the top
        bool doGrupo;     // governed by the group column of the same name
        QString comoItem; // buttons: the menu item whose visibility they take
    };
    // Every item, menu and button the permissions touch, parents before children.
    static const QList<Item>& Itens();

    // The value of a group column (name compared without regard to case); nullopt
    // when the group row has no such column.
    using ColunaGrupo = std::function<std::optional<QString>(const QString& coluna)>;

    // Everything visible: the window as it is before the group is read.
    PermissoesMenu() = default;
    // A column holding "S" shows its item, any other value hides it; a missing
    // column leaves the item visible.
    static PermissoesMenu Calcula(const ColunaGrupo& grupo, const QString& tipoUsuario);
    // Nothing the group governs is granted: an operator without a group row, or one
    // whose group could not be read.
    static PermissoesMenu SemGrupo(const QString& tipoUsuario);
    // The permissions of the operator `idPermisso`, from the row of his group
    // (dados.tbGrupoUsuario); SemGrupo when his group is not set or no longer exists.
    // Throws ErroBanco when a query fails.
    static PermissoesMenu DoOperador(TdmDados& dados, int idPermisso, const QString& tipoUsuario);

    // The item itself is shown.
    bool visivel(const QString& nome) const;
    // Shown, and every menu above it too: only then may its command run.
    bool permitido(const QString& nome) const;

private:
    QHash<QString, bool> visiveis_;
};
