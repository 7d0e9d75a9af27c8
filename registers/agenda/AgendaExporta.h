#pragma once

#include "registers/listas/SqlListas.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The clocks of an export schedule (tbagendaexportarep). Each call throws ErroBanco
// when a statement fails.
namespace AgendaExporta {

struct ColetorAgenda
{
    int idColetor = 0;
    QString descricao;
};

// The schedule's active clocks (tbcoletor.ativo "S"), by description.
QList<ColetorAgenda> Coletores(QSqlDatabase db, int idAgendaExporta);
// The clock joins the schedule once: its row is replaced.
void AdicionaColetor(QSqlDatabase db, int idAgendaExporta, int idColetor);
void RemoveColetor(QSqlDatabase db, int idAgendaExporta, int idColetor);
// Every clock the operator may see (`sessao`) replaces the schedule's rows, in one
// transaction.
void AdicionaTodos(QSqlDatabase db, int idAgendaExporta, const SessaoLista& sessao);
void RemoveTodos(QSqlDatabase db, int idAgendaExporta);

} // namespace AgendaExporta
