#pragma once

#include <QList>
#include <QString>

// The fixed national holidays, in the order they are added to a year.
struct FeriadoNacional
{
    QString dia; // "dd/mm"
    QString descricao;
};
const QList<FeriadoNacional>& FeriadosNacionais();
