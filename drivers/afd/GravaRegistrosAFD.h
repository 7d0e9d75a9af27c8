#pragma once

#include "core/Globais.h"
#include "core/db/MotorBanco.h"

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

// Stores the punch lines a clock sends into tbafd (idcoletor, nsr, conteudo,
// datahoracoleta), batch by batch. Every driver and collector that collects AFD lines
// stores them through this class.
class GravaRegistrosAFD
{
public:
    GravaRegistrosAFD(QSqlDatabase db, int idColetor,
                      const MotorBanco& motor = MotorBanco::exige(Globais::TipoBanco));

    // Stores a batch in one transaction with multi-row inserts of the engine's size. A
    // line whose NSR the clock already has in tbafd, or that repeats an NSR of the
    // batch, is skipped. Any other failure stores nothing of the batch: an NSR below 1
    // throws ErroSistema; a line the column cannot hold or a lost connection throws
    // ErroBanco with the database's text.
    void grava(const QList<RegistroAFD>& registros,
               const QDateTime& coletadoEm = QDateTime::currentDateTime());

    // The lines stored from now on carry `marca` in tbafd.entrega (empty: none), in the
    // same statement: what the collector has still to write to its files and hand over.
    void marcaEntrega(const QString& marca);

private:
    QSqlQuery& insercao(int linhas);

    QSqlDatabase db_;
    int idColetor_;
    const MotorBanco& motor_;
    QString marcaEntrega_;
    std::map<int, QSqlQuery> insercoes_; // prepared, by rows
};

// Readers of a clock's stored lines. Each throws ErroBanco.
// Highest stored NSR, 0 when the clock has none.
int MaiorNsrArmazenado(const QSqlDatabase& db, int idColetor);
// The stored record with the highest NSR below `nsr`; NSR 0 when none.
RegistroAFD ArmazenadoAbaixoDe(const QSqlDatabase& db, int idColetor, int nsr);
// The first NSR from 1 on that is not stored nor recorded as one the clock could not
// give (tbafdrecusado): where a collection starts, so that a batch lost before is asked
// for again.
int PrimeiroNsrFaltante(const QSqlDatabase& db, int idColetor);
// A run of NSRs, both ends included.
struct FaixaNsr
{
    int inicio = 0;
    int fim = 0;
    bool operator==(const FaixaNsr&) const = default;
};
// The NSRs from 1 to `ultimo` that are not stored nor recorded as ones the clock could
// not give, as runs in order: what a collection
// asks the clock for, so that it asks for no stored record.
QList<FaixaNsr> NsrsFaltantes(const QSqlDatabase& db, int idColetor, int ultimo);
// Every stored line in NSR order, as the AFD writer takes them.
QList<QByteArray> LinhasArmazenadas(const QSqlDatabase& db, int idColetor);
