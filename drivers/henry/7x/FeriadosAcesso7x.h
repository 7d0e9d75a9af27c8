#pragma once

#include "platform/kernel7x/Kernel7xTipos.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

// The holiday list and the access list of a 7X clock as the component's values.
namespace FeriadosAcesso7x {

// `dia` ("dd/mm") as a day of `ano`; throws ErroSistema when it is none.
QDate DataDoFeriado(const QString& dia, int ano);
QString DiaDoFeriado(const QDate& data);

// The component's zero date (30/12/1899), sent for an empty blocking date.
QDateTime DataZero();
// The matricula left-filled with "0" to 20 characters.
QString MatriculaCheia(const QString& matricula);
// A tbcolaborador row as the access entry.
SItemAcesso ItemAcesso(const QVariantMap& colaborador);
// The columns of the employee a received entry adds: the filled matricula, the access
// code, the blocking dates (the zero date as none) and the flags as "S"/"N".
QVariantMap ColaboradorDoItem(const SItemAcesso& item);

} // namespace FeriadosAcesso7x
