#pragma once

#include "drivers/henry/prisma/PassoPrisma.h"

#include <QString>

#include <optional>

namespace Prisma {

// The REP number for the AFD header of a collection: `conhecido` (the collection window's)
// when it identifies a REP; else read from the clock (RC "NR_REP") and kept in the clock's
// settings row (FamiliaPrisma::TabelaConfiguracao). Nothing when the exchange has ended: no
// reply, or a reply with a code other than 0, which ends it with that code. Throws
// ErroSistema when the clock reports no REP number, ErroBanco when it cannot be kept.
std::optional<QString> NumeroREPDaColeta(ContextoPrisma& contexto, const QString& conhecido);

} // namespace Prisma
