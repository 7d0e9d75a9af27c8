#pragma once

#include "drivers/afd/GravaRegistrosAFD.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// An AFD file taken from a clock by other means, as the import reads it: its lines as
// they are (line ends apart), the REP number of its last header and its punch lines.
namespace ArquivoAFDImportado {

// The REP number of a header line: the 17 characters at position 190 when positions
// 251-253 are "003" (671 layout), else at position 188 (1510). None when the line is
// not a header (positions 1-9 "000000000"), too short to hold the number, or when the
// number is only blanks and zeros, which identify no REP.
std::optional<QString> NumeroREPDoCabecalho(const QByteArray& linha);

// The lines of a file's content, without their CR LF or LF.
QList<QByteArray> Linhas(const QByteArray& conteudo);

// The REP number of the last header that holds one; none without such a header.
std::optional<QString> NumeroREP(const QList<QByteArray>& linhas);

// What the import makes of one line: a whole record of its layout is stored; headers,
// the trailer and empty lines are passed over; any other line is refused.
struct LinhaLida
{
    std::optional<RegistroAFD> registro;
    QString defeito; // why the line is refused; empty when it is not
};
LinhaLida Le(const QByteArray& linha);

} // namespace ArquivoAFDImportado
