#pragma once

#include "drivers/afd/ColetaAFD.h"
#include "drivers/henry/prisma/PassoPrisma.h"

namespace Prisma {

// Record collection ("RQR"): asks the clock for its record count, then for the records
// not stored for the clock, `tamanhoLote` at a time from the first missing NSR, a batch
// stopping short of a stored record and the next starting past them, storing them in
// tbafd a thousand or so at a time (GravaRegistrosAFD); then writes the AFD file of
// every stored line in the clock's layout from the collection window's values, and ends
// the exchange with 0. Code 28 ("no events") ends the batches the same way where the
// clock's family says so, when no record up to the count is missing; with records
// missing it ends the exchange with -1 and no file. A batch answered with another code
// ends the exchange with it; records that cannot be stored, a reply without the NSR
// asked for, or a file that cannot be written end it with -1. A line that is no record
// of its type, or whose NSR lies past the count or out of order (LeLoteRecebido), is
// refused in its place, kept once (RegistrosRecusados) and passed. Either way what was
// received is stored and the next collection asks again from the first NSR missing.
//
// `linhas` says whether the file holds every stored line of the clock, or is none (the
// caller writes its own from what is stored). The lines go to tbafd with the context's
// `marcaEntrega`. An employer without a REP number gets the one the clock gives.
enum class LinhasArquivoAFD
{
    Armazenadas,
    Nenhuma,
};
void RecebeAFD(ContextoPrisma& contexto, int tamanhoLote, ColetaAFD& coleta,
               LinhasArquivoAFD linhas = LinhasArquivoAFD::Armazenadas);

} // namespace Prisma
