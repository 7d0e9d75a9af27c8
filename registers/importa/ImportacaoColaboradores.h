#pragma once

#include "registers/importa/LinhaColaborador.h"

#include <QList>
#include <QSet>
#include <QStringList>

class TdmDados;

// Adds or updates the employees of a fixed-width file through the shared employee
// dataset, its record rules resting for the run.
class ImportacaoColaboradores
{
public:
    enum class Efeito
    {
        Nenhum,   // found with the same name and PIS (as far as the line gives them)
        Alterado, // found: the name, PIS and CPF the line gives set, the others kept
        Incluido, // not found: added
        Recusado  // the line names no single employee: unchanged
    };

    explicit ImportacaoColaboradores(TdmDados& dados);

    // Each line in order, looked up by its registration number; where several employees
    // have it, by the line's PIS among them, then by its CPF (among those of the PIS when
    // several share it). A blank or absent name, PIS or CPF leaves the stored one. A line
    // whose PIS is some employees' and whose CPF is others' (no employee holds both) is
    // refused, as is a line whose employee found by its registration number would be
    // given a PIS or a CPF that other employees hold. The rules come back on every way out. The first database error stops the
    // run (ErroBanco); the employees posted before it stay. The effect of each line.
    QList<Efeito> Importa(const QStringList& linhas, const LayoutLinha& layout);
    // Why each refused line of the last run was refused, naming the line (from 1).
    const QStringList& Recusadas() const { return recusadas_; }

private:
    Efeito importa(const ColaboradorLinha& colaborador, int numeroLinha);
    // The employees holding the line's PIS, and its CPF (none for a blank one).
    struct Titulares
    {
        QSet<int> doPis;
        QSet<int> doCpf;
    };
    Titulares titulares(const ColaboradorLinha& colaborador) const;

    TdmDados& dados_;
    QStringList recusadas_;
};
