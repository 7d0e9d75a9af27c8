#pragma once

#include "platform/kernel7x/Kernel7xTipos.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// One bell entry between its tbsirene row and the clock's record.
namespace Acionamento7x {

// The day columns, Sunday to holiday.
const QStringList& ColunasDias();

// The day flags of an entry, Sunday to holiday.
using Dias = std::array<bool, 8>;

// "Dom ", "Seg ", ... "Fer " of each day set, one after the other.
QString Descricao(const Dias& dias);
Dias DiasDe(const SAcionamento& acionamento);

// The row of an entry: every tbsirene column. A duration that does not fit the column
// throws ErroSistema.
QHash<QString, QString> Linha(const QString& hora, const QString& duracao, const Dias& dias);
QHash<QString, QString> Linha(const SAcionamento& acionamento);

// The record of a row (a column's text by name): `hora` must be a time "hh:nn" and
// `duracao` a number from 0 to 255; anything else throws ErroSistema.
SAcionamento Registro(const std::function<QString(const QString&)>& coluna);

} // namespace Acionamento7x
