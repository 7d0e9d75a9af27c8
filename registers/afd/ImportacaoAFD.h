#pragma once

#include "drivers/afd/GravaRegistrosAFD.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The database side of an AFD file import: the clock of a REP number, a new clock for
// an unknown REP, and the file's punch lines into tbafd.
class ImportacaoAFD
{
public:
    explicit ImportacaoAFD(QSqlDatabase db);

    // The clock of the REP number: the first of tbconfighexa.nr_rep,
    // tbconfigrepsup.nr_rep, tbconfigprisma.nr_rep and tbcoletor.codigocoletor that
    // holds it. Throws ErroBanco.
    std::optional<int> ColetorDoREP(const QString& numeroREP) const;

    // Adds a clock of `modelo` (a tipoequipamento code) named by the REP number and
    // links it to `idEmpresa` (a failed link is let go). Its key comes from the
    // database. Throws ErroBanco when the clock cannot be added.
    int IncluiColetor(const QString& numeroREP, const QString& modelo, int idEmpresa) const;

    // Stores the whole records of `linhas` in batches; a refused batch goes again line
    // by line. A line the clock already holds is passed over; headers, the trailer and
    // empty lines too. A record whose NSR leaps past the file's sequence and the
    // clock's highest stored NSR (ArquivoAFDImportado::SequenciaNsr) is not stored.
    // `progresso` is told each line read. Returns the refused lines, each as
    // "Linha n: reason" (a line that is no whole record or leaps past the sequence) or
    // "Linha n (NSR m): reason" (a record the database refused). Throws ErroBanco when
    // the highest stored NSR cannot be read.
    QStringList GravaLinhas(int idColetor, const QList<QByteArray>& linhas,
                            const std::function<void(int linha)>& progresso,
                            const QDateTime& agora = QDateTime::currentDateTime()) const;

private:
    struct Lote
    {
        QList<RegistroAFD> registros;
        QList<int> numeros; // each record's line number
    };
    void gravaLote(GravaRegistrosAFD& gravacao, const Lote& lote, const QDateTime& agora,
                   QStringList& recusadas) const;

    QSqlDatabase db_;
};
