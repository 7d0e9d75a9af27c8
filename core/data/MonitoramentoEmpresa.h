#pragma once

#include <QSqlDatabase>
#include <QVariant>

// The company's tbagendamonitora row, with the three intervals (dtimekyvrelogio,
// dtimetarvelonkyv, dtimeconectividade) at 20 minutes, inserted when it has none. Every
// company the program creates gets it, whatever creates it. A failure is ignored: the
// intervals are a convenience, and the company stays stored.
void CriaMonitoramentoEmpresa(const QSqlDatabase& db, const QVariant& idempresa);
