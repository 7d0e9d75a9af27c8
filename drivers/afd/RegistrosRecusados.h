#pragma once

#include "drivers/afd/GravaRegistrosAFD.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What a clock cannot give: a record it sent that is no AFD line of its type or does
// not fit its numbering (kept as it came), or a run of NSRs missing from its own
// numbering (no bytes). Either is recorded once in tbafdrecusado and never asked for
// again, so one odd record never stops the collections of its clock.
struct NsrRecusado
{
    FaixaNsr faixa;
    QByteArray linha; // the bytes as they came; empty for a gap in the clock's numbering
    QString motivo;
    bool operator==(const NsrRecusado&) const = default;
};

// Records what a clock could not give, each NSR once: a row of tbafdrecusado and, for a
// refused record, its bytes appended to `arquivoErro` (the two lines "0<time> - <why>"
// and "1<time> - <the record>"; a new file gets mode 0600, as it holds a PIS or CPF).
// Returns the notice of each one recorded now, naming its NSR, for the operator or the
// log; what was recorded before gives none.
// Throws ErroBanco when the row cannot be written and ErroArquivo when the file cannot.
class RegistrosRecusados
{
public:
    RegistrosRecusados(QSqlDatabase db, int idColetor, QString arquivoErro);

    QStringList anota(const QList<NsrRecusado>& recusados);
    // Appends a line to the file alone, as anota does for a refused record.
    void guardaLinha(const QByteArray& linha, const QString& motivo);

    const QString& arquivoErro() const { return arquivoErro_; }

private:
    bool novo(const NsrRecusado& r);

    QSqlDatabase db_;
    int idColetor_;
    QString arquivoErro_;
};

// Where the refused records of a clock are kept for the operator: PastaSistema +
// "recusados" + idcoletor + ".err".
QString ArquivoRecusados(int idColetor);

// The runs of NSRs of the clock recorded in tbafdrecusado, in order. Throws ErroBanco.
QList<FaixaNsr> FaixasRecusadas(const QSqlDatabase& db, int idColetor);
// The last NSR the clock gave: the highest stored or recorded as one it could not give;
// 0 when none. Throws ErroBanco.
int UltimoNsrDado(const QSqlDatabase& db, int idColetor);
// The lines of the clock refused as they came (their bytes, as stored). Throws ErroBanco.
QSet<QByteArray> LinhasRecusadas(const QSqlDatabase& db, int idColetor);
