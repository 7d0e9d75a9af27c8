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
        Incluido  // not found: added
    };

    explicit ImportacaoColaboradores(TdmDados& dados);

    // Each line in order, looked up by its registration number. The rules come back
    // on every way out. The first database error stops the run (ErroBanco); the
    // employees posted before it stay. The effect of each line.
    QList<Efeito> Importa(const QStringList& linhas, const LayoutLinha& layout);

private:
    Efeito importa(const ColaboradorLinha& colaborador);

    TdmDados& dados_;
};
