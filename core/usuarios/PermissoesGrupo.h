#pragma once

#include <QList>
#include <QString>

class Dataset;

// A menu permission flag of tbgrupousuario and its caption in the group register.
struct PermissaoGrupo
{
    QString coluna;
    QString legenda;
};

// The flags the group register shows, in its order. M25 has none: it changes only
// through MarcaPermissoes.
const QList<PermissaoGrupo>& PermissoesGrupo();

// A permission flag: a column whose name begins with "M" in any case.
bool EhColunaDePermissao(const QString& campo);
// Every permission flag of the record being edited := `valor`; a column that refuses
// the value is skipped. Does nothing unless the dataset is inserting or editing.
void MarcaPermissoes(Dataset& grupos, const QString& valor);
// The new-record rule of the group dataset: every permission flag "S".
void InstalaRegrasGrupoUsuario(Dataset& grupos);
