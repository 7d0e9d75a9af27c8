#pragma once

#include "registers/relatorios/RelatorioBandas.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The employees with proximity card codes ("Colaboradores com cartão proximidade").
namespace RelatorioReferencia {

struct Linha
{
    QString razaosocial; // empty for an employee without a company
    QString nome;
    QString matricula;
    QString pis;
    QString codigoref;
};

// One line per card code of the employees that have one, of every company (idempresa 0)
// or of one; ordered by company, name and matricula. Throws ErroBanco.
QList<Linha> Consulta(const QSqlDatabase& banco, int idempresa);

// The report: one group per company with its count, and the count of every line.
Relatorio Monta(const QList<Linha>& linhas, const QDateTime& emissao);

} // namespace RelatorioReferencia
