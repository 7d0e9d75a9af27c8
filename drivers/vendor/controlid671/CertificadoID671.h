#pragma once

#include <QSqlDatabase>
#include <QString>

// The SHA-256 of a clock's certificate that the operator confirmed, kept in
// tbcoletor.impressaocertificado. Each throws ErroBanco when the database refuses.

// Empty when none was confirmed.
QString CertificadoFixado(const QSqlDatabase& db, int idColetor);
// Pins `impressao` (hex digits, any case, colons allowed) for the clock; empty clears it.
void FixaCertificado(const QSqlDatabase& db, int idColetor, const QString& impressao);
