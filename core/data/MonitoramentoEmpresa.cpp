/*
 * Gives a company its default monitoring intervals. It counts the company's rows first and inserts
 * only at zero, so repeated calls add no second row, and a failed step just ends the function.
 */
#include "core/data/MonitoramentoEmpresa.h"

#include <QSqlQuery>

void CriaMonitoramentoEmpresa(const QSqlDatabase& db, const QVariant& idempresa)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("select count(*) from tbagendamonitora where idempresa = :pidempresa")))
        return;
    q.bindValue(QStringLiteral(":pidempresa"), idempresa);
    if (!q.exec() || !q.next() || q.value(0).toInt() != 0)
        return;
    // The same query object is prepared anew, so the company has to be bound a second time.
    if (q.prepare(
            QStringLiteral("insert into tbagendamonitora (idempresa, dtimekyvrelogio, dtimetarvelonkyv, "
                           "dtimeconectividade) values (:pidempresa, 20, 20, 20)"))) {
        q.bindValue(QStringLiteral(":pidempresa"), idempresa);
        q.exec();
    }
}
