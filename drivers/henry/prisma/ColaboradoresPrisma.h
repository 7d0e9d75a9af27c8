#pragma once

#include "core/util/Erros.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/PassoPrisma.h"

#include <optional>

class Dataset;
class TdmDados;

namespace Prisma {

// Users ("RQU"): asks the clock for its user count, then for each user (RU), and keeps
// each one in the database through the data module's shared datasets, whose record
// rules apply: the employee found by PIS gets the received name when both are not
// blank; a PIS not stored with a name not blank becomes a new employee of
// `idEmpresa` (status "BROWSE"); the employee's link to the clock (tbcolabrep) and
// the reference codes (tbreferencia) of the employee found or added are added when
// missing. A PIS is kept padded to 12 characters, as it is looked up. A user who names
// no single employee (UsuarioRecusado) is left as he was and told through
// `contexto.avisa`. A reply with a code other than 0 ends the exchange with it; a
// refused or failed post ends it with -1.
void RecebeColaboradores(ContextoPrisma& contexto, TdmDados& dados, int idEmpresa);

// The employee of one RU reply, kept as above.
void GravaColaboradorRecebido(TdmDados& dados, int idColetor, int idEmpresa,
                              const ColaboradorPrisma& recebido, const QDateTime& agora);

// The employee a received user was kept as: his key (0 when there is none) and pis.
struct ColaboradorMantido
{
    int idColaborador = 0;
    QString pis;
};

// A received user whose PIS (or CPF) several employees hold, none of them alone of a
// company linked to the clock: he names no single employee and is left as he was.
class UsuarioRecusado : public ErroSistema
{
public:
    using ErroSistema::ErroSistema;
};

// The steps of keeping a received employee, which Prisma-family clocks take in their
// own ways (FamiliaPrisma::GravaColaborador):
// the employee who holds `documento` (his CPF when `porCpf`, else his PIS; where several
// do, one person employed twice, the one of a company linked to the clock) gets the
// received name when both are not blank and differ; with none and a received name not
// blank, a new employee of `idEmpresa` (status "BROWSE") gets the received values and
// `documentos` (column, value). The employee found or added; none without either.
// Throws UsuarioRecusado, writing nothing, when the document names no single employee.
ColaboradorMantido MantemColaboradorRecebido(TdmDados& dados, int idColetor, bool porCpf, const QString& documento,
                                             int idEmpresa, const ColaboradorPrisma& recebido,
                                             const QList<QPair<QString, QString>>& documentos);
// Adds the link of the employee with this pis to the clock (tbcolabrep) when missing.
void VinculaColaboradorRelogio(TdmDados& dados, int idColetor, const QString& pis, const QDateTime& agora,
                               const QString& matricula);
// Adds to the employee `idColaborador` (the one the received user was kept as) the
// reference codes he lacks; nothing for an id of 0. The matricula names him in a
// refusal.
void GravaReferenciasRecebidas(TdmDados& dados, int idColaborador, const QString& matricula,
                               const QStringList& codigos);

// The EU data of the employee `idColaborador` under this matricula (with an id of 0, of
// the one employee with this matricula; AchaColaborador): his document (the PIS, or what
// the clock's family sends), name and matricula as stored, his reference codes; the name
// loses the protocol's separators, and a document, matricula or code holding one is
// refused. The biometrics flag is `biometria` when given, else the employee's
// usadigital. Throws ErroSistema when the employee is not found or a value cannot be
// sent.
QString MontaColaborador(TdmDados& dados, int idColaborador, const QString& matricula, bool exclusao,
                         std::optional<bool> biometria = std::nullopt,
                         const FamiliaPrisma& familia = FamiliaPrisma::Padrao());

// EU: sends the employee and ends the exchange with the reply's code.
void EnviaColaboradores(ContextoPrisma& contexto, TdmDados& dados, int idColaborador,
                        const QString& matricula, bool exclusao,
                        std::optional<bool> biometria = std::nullopt);

} // namespace Prisma
