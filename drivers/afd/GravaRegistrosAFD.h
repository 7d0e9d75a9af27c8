#pragma once

#include "core/Globais.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <map>

// One punch line collected from a clock: its NSR (characters 1-9 of the line) and the
// whole line as bytes of the system's 8-bit code page (Latin-1).
struct RegistroAFD
{
    int nsr = 0;
    QByteArray linha;
};

struct [[nodiscard]] ResultadoGravacaoAFD
{
    int codigo = 0; // 0 stored; -1 nothing of the batch stored
    QString texto;  // why, with the database's text
};

// Stores the punch lines a clock sends into tbafd (idcoletor, nsr, conteudo,
// datahoracoleta), batch by batch. Every driver and collector that collects AFD lines
// stores them through this class.
class GravaRegistrosAFD
{
public:
    GravaRegistrosAFD(QSqlDatabase db, int idColetor, int tipoBanco = Globais::TipoBanco);

    // Stores a batch in one transaction with multi-row inserts. A line whose NSR the
    // clock already has in tbafd, or that repeats an NSR of the batch, is skipped; any
    // other failure (an NSR below 1, a line the column cannot hold, a lost connection)
    // stores nothing of the batch and gives -1 with the database's text.
    ResultadoGravacaoAFD grava(const QList<RegistroAFD>& registros,
                               const QDateTime& coletadoEm = QDateTime::currentDateTime());

    // Rows per insert statement (SQL Server takes at most 2100 parameters).
    static int LinhasPorInsercao(int tipoBanco);
    // The insert of `linhas` rows, four positional parameters each (idcoletor, nsr,
    // conteudo, datahoracoleta), that skips NSRs the clock already has.
    static QString SqlInsercao(int tipoBanco, int linhas);

private:
    QSqlQuery& insercao(int linhas);

    QSqlDatabase db_;
    int idColetor_;
    int tipoBanco_;
    std::map<int, QSqlQuery> insercoes_; // prepared, by rows
};

// Readers of a clock's stored lines. Each throws ErroBanco.
// Highest stored NSR, 0 when the clock has none.
int MaiorNsrArmazenado(const QSqlDatabase& db, int idColetor);
// The first NSR from 1 on that is not stored: where a collection starts, so that a
// batch lost before is asked for again.
int PrimeiroNsrFaltante(const QSqlDatabase& db, int idColetor);
// Every stored line in NSR order, as the AFD writer takes them.
QList<QByteArray> LinhasArmazenadas(const QSqlDatabase& db, int idColetor);
