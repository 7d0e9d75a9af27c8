#pragma once

#include <QList>
#include <QString>

#include <utility>

// The clocks the operator may see: every clock, or those linked in tbempresarep to a
// company tbempresapermisso grants to the operator, or, when the operator filters clocks
// by company, those linked to the current company. A condition on tbcoletor.idcoletor
// (empty: every clock) and the parameters it binds.
struct FiltroRelogios
{
    QString condicao;
    QList<std::pair<QString, int>> parametros;
};
FiltroRelogios RelogiosVisiveis();
