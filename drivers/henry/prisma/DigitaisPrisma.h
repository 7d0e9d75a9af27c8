#pragma once

#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/PassoPrisma.h"

#include <QList>
#include <QSqlDatabase>

#include <optional>

class TdmDados;

namespace Prisma {

// One row of the template window's list of the templates in a clock.
struct DigitalEquipamentoPrisma
{
    QString nome;            // the employee's name, or "NÃO CADASTRADO"
    QString matricula;       // as the clock lists it
    int ordinal = 1;         // of this entry among consecutive entries of the matricula
    bool semDigital = false; // the employee's usadigital is not "S"
};

// "RQD": asks the clock for its template count, keeps it in tbcoletor.qtddigitais
// (where the clock's family says so),
// then pages through the list of template owners (RD list), appending one row per
// template to `lista`, named after the employee the clock holds (ColaboradorNoRelogio).
// A reply with a code other than 0 ends the exchange with it.
void ListaDigitais(ContextoPrisma& contexto, QList<DigitalEquipamentoPrisma>& lista);

// "RD": reads the templates of the employee with this matricula and keeps them as his
// "PRISMA" templates (RD one; FamiliaPrisma::GravaDigitais).
void RecebeDigitais(ContextoPrisma& contexto, TdmDados& dados, const QString& matricula);

// How the stored templates of an employee make way for the ones received.
enum class SubstituicaoDigitais
{
    Familia, // his "PRISMA" templates go (templates of other families stay)
    Marcada, // all his templates go, only when his substituirdigital is "S"
};

// How the employee's tbcolabrep rows are marked once his received templates are stored.
enum class MarcasDigitais
{
    Reenvio, // rows of the other clocks: numenvio 0, reenviadigital "S" (when a template was stored)
    Fila,    // the clock's row 'RECEBIDA', the other clocks' rows 'ENVIAR' (the service's queue)
};

// The employee a clock names by this matricula: the one registered with it, or, where
// several companies use it, the one the clock holds (tbcolabrep), else the one of a
// company linked to the clock (tbempresarep). Throws ErroSistema when there is none or
// no single one.
int ColaboradorDaMatricula(QSqlDatabase db, int idColetor, const QString& matricula);
// The employee a clock names by this matricula, for showing: the one registered with it,
// else the one the clock holds, else the one of a company linked to the clock; nothing
// when none or no single one fits. Throws ErroBanco.
std::optional<int> ColaboradorNoRelogio(QSqlDatabase db, int idColetor, const QString& matricula);

// Stores, in one transaction, the templates of the employee of a received record as
// his "PRISMA" templates, over the rows of their fingers: finger = index + 1, the 384
// bytes as 768 upper-case hexadecimal characters. His templates first make way as
// `substituicao` says, and then his substituirdigital becomes "N". When a template was
// stored, his tbcolabrep rows of the other clocks (those that name him by his PIS,
// SqlDonoDoPis) are marked to receive the templates again, as `marcas` says. Throws ErroSistema (nothing stored) when the employee is not
// registered or a statement fails. The employee is `idColaborador`, or the one of the
// record's matricula (ColaboradorDaMatricula).
void GravaDigitaisRecebidas(QSqlDatabase db, int idColetor, int idColaborador, const DigitaisColaborador& recebidas,
                            SubstituicaoDigitais substituicao, MarcasDigitais marcas);
void GravaDigitaisRecebidas(QSqlDatabase db, int idColetor, const DigitaisColaborador& recebidas,
                            SubstituicaoDigitais substituicao = SubstituicaoDigitais::Familia,
                            MarcasDigitais marcas = MarcasDigitais::Reenvio);
void GravaDigitaisRecebidas(TdmDados& dados, int idColetor, const DigitaisColaborador& recebidas,
                            SubstituicaoDigitais substituicao = SubstituicaoDigitais::Familia);

// The ED data of the "PRISMA" templates of the employee `idColaborador`, under the
// matricula the clock knows him by; nothing when he has none. Throws ErroSistema when a
// stored template is not 768 hexadecimal characters or there are more than the frame's
// one index digit can number.
std::optional<QString> MontaDigitais(TdmDados& dados, int idColaborador, const QString& matricula);

// "ED": sends the employee's templates and ends the exchange with the reply's code;
// code 122 with nothing sent when he has none.
void EnviaDigitais(ContextoPrisma& contexto, TdmDados& dados, int idColaborador, const QString& matricula);
// "ED" delete: the clock deletes the employee's templates.
void ExcluiDigitais(ContextoPrisma& contexto, const QString& matricula);

} // namespace Prisma
