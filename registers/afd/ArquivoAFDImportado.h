#pragma once

#include "drivers/afd/GravaRegistrosAFD.h"

#include <QByteArray>
#include <QList>
#include <QSet>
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

// The bytes of a line as a message names them: in quotes, a character that is no
// printable ASCII as \xHH, cut after 400 characters with the length said.
QString TextoDosBytes(const QByteArray& linha);

// Where a file's numbering leaps. The file is read in its own order; a refused line holds
// a place too. A record whose NSR is not one past the record before it (the file's first
// record: one past the clock's highest stored NSR), and is neither stored already nor an
// NSR of the file's before it, starts a leap; after k refused lines it may be up to k + 1
// past it. Stored, a leaping number would become the clock's highest NSR and the next
// collection would start after it, so the operator decides: every well-formed record, or
// those before the first leap.
struct Salto
{
    qsizetype indice = 0;    // the leaping record, among the file's places
    int de = 0;              // the NSR of the record before it (the highest stored for the first record)
    int para = 0;            // its NSR
    qsizetype registros = 0; // the file's records from it up to the next leap or the end
    bool primeiroRegistro = false; // no record of the file before it: `de` is the highest stored
};

// A place of the file's numbering: a well-formed record's NSR, or none for a refused line.
using Lugar = std::optional<int>;

// The leaps of the file's places, in file order; `armazenados`: NSRs the clock holds.
QList<Salto> Saltos(int maiorArmazenado, const QList<Lugar>& lugares, const QSet<int>& armazenados);

// The question that names the leaps ("Sim" stores the `todos` records not stored yet,
// "Não" the `antes` of them before the first leap); at most the first 20 leaps are named one
// by one, the rest counted.
QString PerguntaSaltos(const QList<Salto>& saltos, qsizetype antes, qsizetype todos);

} // namespace ArquivoAFDImportado
