#pragma once

#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/PassoPrisma.h"

#include <optional>

class TdmDados;

namespace Prisma {

// Users ("RQU"): asks the clock for its user count, then for each user (RU), and keeps
// each one in the database through the data module's shared datasets, whose record
// rules apply: the employee found by PIS gets the received name when both are not
// blank; a PIS not stored with a name not blank becomes a new employee of
// `idEmpresa` (status "BROWSE"); the employee's link to the clock (tbcolabrep) and his
// reference codes (tbreferencia) are added when missing. A PIS is kept padded to 12
// characters, as it is looked up. A reply with a code other than 0 ends the exchange
// with it; a refused or failed post ends it with -1.
void RecebeColaboradores(ContextoPrisma& contexto, TdmDados& dados, int idEmpresa);

// The employee of one RU reply, kept as above.
void GravaColaboradorRecebido(TdmDados& dados, int idColetor, int idEmpresa,
                              const ColaboradorPrisma& recebido, const QDateTime& agora);

// The EU data of the employee with this matricula: PIS, name and matricula as stored,
// his reference codes; the name and the codes lose the protocol's separators. The
// biometrics flag is `biometria` when given, else the employee's usadigital. Throws
// ErroSistema when no employee has the matricula or a value cannot be sent.
QString MontaColaborador(TdmDados& dados, const QString& matricula, bool exclusao,
                         std::optional<bool> biometria = std::nullopt);

// EU: sends the employee and ends the exchange with the reply's code.
void EnviaColaboradores(ContextoPrisma& contexto, TdmDados& dados, const QString& matricula, bool exclusao,
                        std::optional<bool> biometria = std::nullopt);

} // namespace Prisma
