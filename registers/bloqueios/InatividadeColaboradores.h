#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

// The employees that have been kept in a clock for more than N days without punching
// there, among those whose register asks for the check (verificainatividade "S").
// Each call throws ErroBanco when a statement fails.
class InatividadeColaboradores
{
public:
    struct Linha
    {
        int idcoletor = 0;
        int idcolaborador = 0;
        QString descricao;
        QString nome;
        QString matricula;
        QString pis;
    };

    explicit InatividadeColaboradores(QSqlDatabase db);

    // The cut-off is `hoje` minus `dias`, by calendar day. A pair (clock, employee) is
    // listed when the employee was sent to the clock (tbcolabrep, found as the grid of
    // clocks sent to finds it) before the cut-off, is not suspended there, and has
    // punched there neither in tbregistro nor in a type-3 line of the clock's AFD
    // (PIS in the 1510 layout, CPF in the 671 one) on or after the cut-off. Ordered by
    // clock description, then name.
    QList<Linha> Lista(int dias, const QDate& hoje) const;

private:
    // The punches of the type-3 AFD lines dated on or after `corte` on the clocks of the
    // listed pairs, in one read.
    QSet<QString> marcacoesDesde(const QDate& corte) const;

    QSqlDatabase db_;
};
