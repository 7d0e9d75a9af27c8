#pragma once

#include "drivers/afd/GravaRegistrosAFD.h"
#include "registers/afd/ArquivoAFDImportado.h"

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

    // A file's lines as the import reads them, and the leaps of its numbering against the
    // clock's stored records (ArquivoAFDImportado::Saltos).
    struct Leitura
    {
        QList<ArquivoAFDImportado::LinhaLida> lidas; // one per line
        QList<ArquivoAFDImportado::Salto> saltos;
        qsizetype antesDoSalto = 0; // the records before the first leap (all without one)
    };
    // Reads `linhas` for the clock. Throws ErroBanco when its stored NSRs cannot be read.
    Leitura Le(int idColetor, const QList<QByteArray>& linhas) const;

    // Stores the whole records of a file read by Le in batches; a refused batch goes
    // again line by line. With `alemDoPrimeiroSalto` false only the records before the
    // first leap are stored. A line the clock already holds is passed over; headers, the
    // trailer and empty lines too. `progresso` is told each line passed. Returns the
    // refused lines, each as "Linha n: reason" (a line that is no whole record) or
    // "Linha n (NSR m): reason" (a record the database refused).
    QStringList GravaLinhas(int idColetor, const Leitura& leitura, bool alemDoPrimeiroSalto,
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
