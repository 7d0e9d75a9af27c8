#pragma once

#include "drivers/afd/GravaArquivoAFD.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// A new AFD file of a Prisma clock from the punch lines stored in tbafd, for a run of
// NSRs or a period of days.
namespace ReemissaoAFD {

// The number a NSR box holds; an empty box or a text that is not a whole number gives
// the message to show ("Informe o NSR inicial!", "NSR final inválido!", ...).
struct NumeroNsr
{
    int valor = 0;
    QString erro; // empty when the box holds a number
};
NumeroNsr LeNsr(const QString& texto, bool inicial);

// The clock's stored lines in NSR order with NSR from `inicial` to `final`.
// Throws ErroBanco.
QList<QByteArray> LinhasPorNsr(const QSqlDatabase& db, int idColetor, int inicial, int final);
// The clock's stored lines in NSR order whose date (characters 11-18, "ddmmyyyy") is
// one of the days from `inicio` to `fim`. Throws ErroBanco.
QList<QByteArray> LinhasPorPeriodo(const QSqlDatabase& db, int idColetor, const QDate& inicio, const QDate& fim);

// The employer of the header: the clock's company and its tbconfigprisma REP number;
// empty values when the clock has no company or no such row. Throws ErroBanco.
EmpregadorAFD Empregador(const QSqlDatabase& db, int idColetor);

// Writes the file in the 1510 layout. Throws as GravaArquivoAFD.
void Grava(const QString& arquivo, const EmpregadorAFD& empregador, const QList<QByteArray>& linhas,
           const QDateTime& gravadoEm = QDateTime::currentDateTime());

} // namespace ReemissaoAFD
