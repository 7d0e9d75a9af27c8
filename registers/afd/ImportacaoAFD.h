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
    // tbconfigrepsup.nr_rep and tbcoletor.codigocoletor that holds it. Throws ErroBanco.
    std::optional<int> ColetorDoREP(const QString& numeroREP) const;

    // Adds a clock of `modelo` (a tipoequipamento code) named by the REP number and
    // links it to `idEmpresa` (a failed link is let go). Its key comes from the
    // database. Throws ErroBanco when the clock cannot be added.
    int IncluiColetor(const QString& numeroREP, const QString& modelo, int idEmpresa) const;

    // Stores the punch lines of `linhas` in batches; a refused batch goes again line by
    // line. A line the clock already holds is passed over. `progresso` is told each
    // line read. Returns the refused lines, each as "NSR n: reason".
    QStringList GravaLinhas(int idColetor, const QList<QByteArray>& linhas,
                            const std::function<void(int linha)>& progresso,
                            const QDateTime& agora = QDateTime::currentDateTime()) const;

private:
    void gravaLote(GravaRegistrosAFD& gravacao, const QList<RegistroAFD>& lote, const QDateTime& agora,
                   QStringList& recusadas) const;

    QSqlDatabase db_;
};
