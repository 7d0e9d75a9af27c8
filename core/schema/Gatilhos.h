#pragma once

#include <QString>
#include <QStringList>

// The triggers that count, in tbversaolistas, the changes to the tables the clock
// service's employee list rule reads, so that the service builds a clock's list again only
// when one of them changed. Each write adds one to the row of its connection's share
// (FatiasVersaoListas rows at most), so writers of different connections rarely wait on
// each other.
namespace Gatilhos {

inline constexpr int FatiasVersaoListas = 16;
// The upgrade step that creates tbversaolistas and its triggers.
inline constexpr int PassoVersaoListas = 23;

// The tables the employee list rule reads.
const QStringList& TabelasDaListaDeColaboradores();

// The create statements of the triggers of `tabela` on an engine, one statement each:
// one per event on MySQL, one for the three on SQL Server; none on an engine whose schema
// the system does not keep.
QStringList TextoCriacao(const QString& tabela, int tipoBanco);

// tbversaolistas and the triggers of every table of the list rule; nothing on an engine
// without the triggers, where a count that never moved would hide every change.
QStringList CriacaoVersaoListas(int tipoBanco);

// A select of one value: how many of the triggers CriacaoVersaoListas creates the
// connected database lacks (a restore or a copy that left them behind, a step stopped
// halfway). Empty on an engine without them.
QString SqlGatilhosFaltantes(int tipoBanco);

// The database's version and the total of the changes counted so far, in one row. The
// total counts only from version PassoVersaoListas on: before, the step may have stopped
// after the table and before some of its triggers.
QString SqlVersaoListas();

} // namespace Gatilhos
