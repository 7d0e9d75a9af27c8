#pragma once

#include "drivers/afd/ColetaAFD.h"
#include "drivers/henry/prisma/PassoPrisma.h"

namespace Prisma {

// Record collection ("RQR"): asks the clock for its record count, then for the records
// not stored nor decided for the clock as one run of RodadaColeta says (`tamanhoLote` at a
// time from the first missing NSR, one at a time after a batch answered "no record" and in
// the search past a "no record" met twice), storing what it hands over in tbafd a thousand
// or so at a time; then writes the AFD file of every stored line in the clock's layout from
// the collection window's values, and ends the exchange with 0. Code 28 ("no events") is
// "no record" where the clock's family says so; a batch answered with another code ends the
// exchange with it. At a doubt the run stores what came before, closes the connection and
// ends with -1 and RodadaColeta::mensagemParada; with no reply (or a reply it cannot read)
// it stores what came and ends with -1 and RodadaColeta::interrompida. The decisions
// (refused records, NSRs the clock skipped) are told through the context's `avisa`.
//
// `linhas` says whether the file holds every stored line of the clock, or is none (the
// caller writes its own from what is stored). The lines go to tbafd with the context's
// `marcaEntrega`. An employer without a REP number gets the one the clock gives, or the one
// stored for the clock when the clock can no longer be asked.
enum class LinhasArquivoAFD
{
    Armazenadas,
    Nenhuma,
};
void RecebeAFD(ContextoPrisma& contexto, int tamanhoLote, ColetaAFD& coleta,
               LinhasArquivoAFD linhas = LinhasArquivoAFD::Armazenadas);

} // namespace Prisma
