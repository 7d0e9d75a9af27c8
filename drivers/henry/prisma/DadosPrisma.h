#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

class Dataset;
class TdmDados;

// The Prisma operations' use of the data module's shared datasets.
namespace Prisma {

// Closes the dataset, sets the parameters and opens it. Throws ErroBanco.
Dataset& Abre(Dataset& dataset, std::initializer_list<std::pair<const char*, QVariant>> parametros);

// Posts the row; when the record rules refuse it (they have shown why) or the database
// fails, the row is cancelled and ErroSistema (refused) or ErroBanco is thrown.
void Grava(Dataset& dataset, const QString& matricula);

// qyAchaColaborador open on the employee `idColaborador`, registered with this matricula;
// with an id of 0, on the one employee with this matricula. Throws ErroSistema when there
// is none, or, without an id, when the matricula names more than one employee.
Dataset& AchaColaborador(TdmDados& dados, const QString& matricula, int idColaborador = 0);

} // namespace Prisma
