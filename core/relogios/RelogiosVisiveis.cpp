/*
 * Turns the operator's global settings into a condition with bound ids, which the caller adds to
 * its own query; the first rule that applies decides.
 */
#include "core/relogios/RelogiosVisiveis.h"

#include "core/Globais.h"

FiltroRelogios RelogiosVisiveis()
{
    // Tested first, so it also narrows the view of an operator who has access to all companies.
    if (Globais::FiltraRelogiosEmpresa)
        return {
            QStringLiteral("idcoletor in (select idcoletor from tbempresarep where idempresa = :pidempresa)"),
            {{QStringLiteral("pidempresa"), Globais::IdEmpresaAtual}}};
    if (!Globais::AcessoTodasEmpresas)
        return {QStringLiteral("idcoletor in (select idcoletor from tbempresarep where idempresa in "
                               "(select idempresa from tbempresapermisso where idpermisso=:pidpermisso))"),
                {{QStringLiteral("pidpermisso"), Globais::IdPermissoAtual}}};
    return {};
}
