#pragma once

#include "drivers/afd/ColetaAFD.h"
#include "drivers/afd/RodadaColeta.h"
#include "drivers/henry/prisma/PassoPrisma.h"

#include <optional>

namespace Prisma {

// Record collection ("RQR"): asks the clock for its record count, then what one run of
// RodadaColeta says (renewing the connection first where it says so), storing what it
// hands over in tbafd a thousand or so at a time. Code 28 ("no events") is "no record"; a
// batch answered with another code, or no answer, ends the run. Then the AFD file of every
// stored line is written in the clock's layout from the collection window's values,
// whether the run got to its end or not, and the exchange ends with 0 only when it did;
// otherwise with -1 and RodadaColeta::mensagem (what was stored, where the next run goes
// on). A run that meets another clock's records stores nothing and writes no file. A
// Superfacil clock that answered "no events" to every request and gave nothing ends with
// 28 and no file. The decisions (refused records, NSRs the clock skipped) are told through
// the context's `avisa`.
//
// `linhas` says whether the file holds every stored line of the clock, or is none (the
// caller writes its own from what is stored). The lines go to tbafd with the context's
// `marcaEntrega`. An employer without a REP number gets the one the clock gives after the
// last batch, or the one stored for the clock when the run did not get there (or the
// clock stopped answering then: the run says what it stored). The state the run ended in;
// none when it did not start.
enum class LinhasArquivoAFD
{
    Armazenadas,
    Nenhuma,
};
std::optional<RodadaColeta::Estado> RecebeAFD(ContextoPrisma& contexto, int tamanhoLote, ColetaAFD& coleta,
                                              LinhasArquivoAFD linhas = LinhasArquivoAFD::Armazenadas);

} // namespace Prisma
