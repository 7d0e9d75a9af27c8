#pragma once

#include <QSqlDatabase>

inline constexpr int UltimaVersaoBanco = 15;

// Brings the database to version `ateVersao` by running, in order, the upgrade steps
// above the version kept in tbversao (created with version 1 when missing; empty, it
// counts as 0). A statement that fails because its work is already done is passed
// over; any other failure throws ErroBanco with the step, and the version stays at
// the last step completed. Returns the version reached.
int AtualizaVersaoBanco(const QSqlDatabase& db, int tipoBanco, int ateVersao = UltimaVersaoBanco);
