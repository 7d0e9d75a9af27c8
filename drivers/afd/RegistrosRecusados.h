#pragma once

#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistroRecebido.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What a clock cannot give: a record it sent that is no AFD line of its type or does
// not fit its numbering (kept as it came), or a run of NSRs missing from its own
// numbering (no bytes). Either is recorded once in tbafdrecusado and never asked for
// again, so one odd record never stops the collections of its clock. A line sent beyond
// the places its numbering has (an extra line) has no NSR: its `faixa` is {0, 0}.
struct NsrRecusado
{
    FaixaNsr faixa;
    QByteArray linha; // the bytes as they came; empty for a gap in the clock's numbering
    QString motivo;
    bool operator==(const NsrRecusado&) const = default;
};

// The lines of one answer to "records from NSR `nsrPedido` on", of a clock whose last
// NSR for this collection is `ultimoNsr`, read in order. A line keeps the NSR it gives
// itself when that NSR lies from `nsrPedido` to `ultimoNsr` and rises in order with the
// most lines of the answer: a record (RegistroRecebido), or refused under its NSR, and
// the NSRs before it that the answer passes over are the clock's gap. Every other line
// (no NSR, beyond `ultimoNsr`, out of order, or the NSR of a line before it, which keeps
// it) is refused in the place it took, the NSR after the line before it, while the
// clock's numbering has one before the next line; else it is an extra line without NSR,
// as is a line the same, byte for byte, as the last line that kept its NSR (sent twice).
// Nothing beyond `ultimoNsr` is refused or taken as a gap: a line beyond it that comes
// after every place up to it is a punch made since the clock announced its last one,
// left out of the batch without a word for the collection that asks for it. With
// `ultima` ConfirmadaNoProximo (the clock is asked again from `proximo`), a last line
// that passes NSRs over after a line of the answer is left for the next answer, which it
// starts: the lines after it there tell a gap of the clock from a wrong NSR.
struct LoteRecebido
{
    QList<RegistroAFD> registros;
    QList<NsrRecusado> recusados;
    int proximo = 0; // the NSR after the answer's last place; `nsrPedido` when it has none
};
enum class UltimaLinha
{
    Aceita,
    ConfirmadaNoProximo,
};
LoteRecebido LeLoteRecebido(const QList<QByteArray>& linhas, int nsrPedido, int ultimoNsr,
                            UltimaLinha ultima = UltimaLinha::Aceita,
                            RegistroSemTipo semTipo = RegistroSemTipo::Recusado);

// The lines of an AFD a clock sends whole, from its first record or from the NSR
// `ultimoDado` on, the last it gave before (stored or refused): its header, its trailer
// and what follows the trailer are passed over. The others are read as a batch from NSR
// 1 whose last NSR is that of the answer's own sequence: as many places past
// `ultimoDado` as it has lines, and a gap of the clock's numbering where the line after
// the gap follows within that many. A line that leaps past it (a far wrong number) is
// refused in the place it took, as any line out of order. Only what lies past
// `ultimoDado` is returned; a line that takes no place, which the clock would send again
// with every answer, is left out.
LoteRecebido LeAFDRecebido(const QList<QByteArray>& linhas, int ultimoDado);

// Records what a clock could not give, each NSR once: a row of tbafdrecusado and, for a
// refused record, its bytes appended to `arquivoErro` (the two lines "0<time> - <why>"
// and "1<time> - <the record>"; a new file gets mode 0600, as it holds a PIS or CPF). An
// extra line without NSR goes to the file alone. Returns the notice of each one recorded
// now, naming its NSR, for the operator or the log; what was recorded before gives none.
// Throws ErroBanco when the row cannot be written and ErroArquivo when the file cannot.
class RegistrosRecusados
{
public:
    RegistrosRecusados(QSqlDatabase db, int idColetor, QString arquivoErro);

    QStringList anota(const QList<NsrRecusado>& recusados);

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
