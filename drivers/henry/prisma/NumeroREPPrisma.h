#pragma once

#include "drivers/henry/prisma/PassoPrisma.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace Prisma {

// The REP number for the AFD header of a collection: `conhecido` (the collection window's)
// when it identifies a REP; else read from the clock (RC "NR_REP") and kept in the clock's
// settings row (FamiliaPrisma::TabelaConfiguracao). Nothing when the exchange has ended: no
// reply, or a reply with a code other than 0, which ends it with that code. Throws
// ErroSistema when the clock reports no REP number, ErroBanco when it cannot be kept.
std::optional<QString> NumeroREPDaColeta(ContextoPrisma& contexto, const QString& conhecido);
// The REP number stored for the clock in `tabela` (nr_rep); empty when none. Throws ErroBanco.
QString NumeroREPGuardado(const QSqlDatabase& db, const QString& tabela, int idColetor);

// The message of a collection that stored every record (`gravados` of them in this run)
// but stopped when asked the REP number afterwards (`motivo`); the next run goes on from
// `proximoNsr`.
QString ColetaSemNumeroREP(const QString& motivo, int gravados, int proximoNsr);

// The settings key of the REP number.
inline const QString ChaveNumeroREP = QStringLiteral("NR_REP");
// The value of setting `chave` in the data of an RC reply of the Prisma or Hexa family,
// trimmed; empty when it holds none.
QString ConfiguracaoDaResposta(const QByteArray& dados, const QString& chave);
// The REP number in such data.
QString NumeroREPDaResposta(const QByteArray& dados);
// Keeps the number in the clock's row of the settings table `tabela` (a fixed name, never
// outside input), adding the row when there is none. Throws ErroBanco.
void GuardaNumeroREP(const QSqlDatabase& db, const QString& tabela, int idColetor, const QString& numero);

} // namespace Prisma
