#pragma once

#include <QSqlDatabase>
#include <QStringList>

inline constexpr int UltimaVersaoBanco = 25;
// From this version on tbpermisso.senha is wide enough for a password hash.
inline constexpr int VersaoSenhaLarga = 15;

// Brings the database to version `ateVersao` by running, in order, the upgrade steps
// above the version kept in tbversao (created with version 1 when missing; empty, it
// counts as 0). A statement that fails because its work is already done is passed
// over; a number without a step only moves the version on. Any other failure throws
// ErroBanco with the step, and the version stays at the last step completed. Returns
// the version reached. A database at or past the step of the list count's triggers that
// lacks some of them (a restore or a copy that left them behind) gets that step again.
// What a step run could not carry over is said in the operator's words, written to the
// log (category "kyv.banco") and added to `avisos` when given.
int AtualizaVersaoBanco(const QSqlDatabase& db, int tipoBanco, int ateVersao = UltimaVersaoBanco,
                        QStringList* avisos = nullptr);

// The statements of one upgrade step on an engine (none for a number without a step).
QStringList InstrucoesDoPasso(int numero, int tipoBanco);
