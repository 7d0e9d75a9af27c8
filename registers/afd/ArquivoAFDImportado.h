#pragma once

#include "drivers/afd/GravaRegistrosAFD.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// An AFD file taken from a clock by other means, as the import reads it: its lines as
// they are (line ends apart), the REP number of its last header and its punch lines.
namespace ArquivoAFDImportado {

// Whether the line is a header: NSR "000000000" and type "1".
bool Cabecalho(const QByteArray& linha);

// The REP number of a header line: the 17 characters at position 190 when positions
// 251-253 are "003" (671 layout), else at position 188 (1510). None when the line is
// not a header, too short to hold the number, or when the number is only blanks and
// zeros, which identify no REP.
std::optional<QString> NumeroREPDoCabecalho(const QByteArray& linha);

// The lines of a file's content, without their CR LF or LF.
QList<QByteArray> Linhas(const QByteArray& conteudo);

// The REP number of the last header that holds one; none without such a header.
std::optional<QString> NumeroREP(const QList<QByteArray>& linhas);

// Whether the line is a trailer: "999999999", counts of nine digits, "9".
bool Trailer(const QByteArray& linha);

// What the import makes of one line: a whole record of its layout is stored; headers,
// the trailer and empty lines are passed over; any other line is refused, a line with
// NSR "000000000" that is no header and one with NSR "999999999" that is no trailer too.
struct LinhaLida
{
    std::optional<RegistroAFD> registro;
    QString defeito; // why the line is refused; empty when it is not
};
LinhaLida Le(const QByteArray& linha);

// Keeps a file's records to its own sequence of NSRs. A record is taken when its NSR is
// at most the largest of the clock's highest stored NSR and the NSRs taken from the
// file so far, plus the number of lines in the file. A record past that is a leap, taken
// only where the file starts past the stored records: it is the file's first record, the
// file's next record follows it within that many, and at least as many of the file's
// records stand at or past its NSR as below it. Any other leap (a corrupted or forged
// number, a few such records before or after the file's real ones, a gap in the middle of
// the file wider than the file's lines) is refused: stored, it would become the clock's
// highest NSR and the next collection would start after it. A file of one record that
// starts far past the stored ones is refused for that reason too.
class SequenciaNsr
{
public:
    // `nsrs`: the NSRs of the file's records, in file order.
    SequenciaNsr(int maiorArmazenado, QList<int> nsrs, qsizetype linhas);
    // Why the file's record at `indice` (among `nsrs`) leaps past the sequence; empty
    // when it does not, and it then counts as taken. Asked for each record in order.
    QString confere(qsizetype indice);

private:
    bool saltoDoArquivo(qsizetype indice) const;

    QList<int> nsrs_;
    QList<int> ordenados_;
    qint64 maior_;
    qint64 salto_;
};

} // namespace ArquivoAFDImportado
