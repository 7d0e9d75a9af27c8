#pragma once

#include "registers/importa/LinhaColaborador.h"

#include <QList>
#include <QStringList>

class TdmDados;

// Adds or updates the employees of a fixed-width file through the shared employee
// dataset, its record rules resting for the run.
class ImportacaoColaboradores
{
public:
    enum class Efeito
    {
        Nenhum,   // found with the same name and PIS
        Alterado, // found: name, PIS and CPF set
        Incluido, // not found: added
        Recusado  // the matricula names several employees and the line no single one: unchanged
    };

    explicit ImportacaoColaboradores(TdmDados& dados);

    // Each line in order, looked up by its registration number; where several employees
    // have it, by the line's PIS among them, then by its CPF (among those of the PIS when
    // several share it). The rules come back on every way out. The first database error
    // stops the run (ErroBanco); the employees posted before it stay. The effect of each
    // line.
    QList<Efeito> Importa(const QStringList& linhas, const LayoutLinha& layout);
    // Why each refused line of the last run was refused, naming the line (from 1).
    const QStringList& Recusadas() const { return recusadas_; }

private:
    Efeito importa(const ColaboradorLinha& colaborador, int numeroLinha);

    TdmDados& dados_;
    QStringList recusadas_;
};
