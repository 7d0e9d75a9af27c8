#pragma once

#include <QString>
#include <QStringList>

// The stored procedures, in the form of each engine. Each text is one statement
// (never DELIMITER). Callers on MySQL pass the parameters by position.
namespace Procedimentos {

inline const QString RecebeColab = QStringLiteral("spRecebeColab");
inline const QString RecebeColabREP = QStringLiteral("spRecebeColabREP");
inline const QString SincronizaKyv = QStringLiteral("spSincronizaKyv");
inline const QString Backup = QStringLiteral("spBackup");

// The create statement of a procedure on an engine; empty when the procedure does
// not exist there (spSincronizaKyv is MySQL only, spBackup SQL Server only).
QString TextoCriacao(const QString& nome, int tipoBanco);

// spSincronizaKyv reading the HR product's central database `bancoCentral` and its
// company databases `prefixoEmpresa` + the company code in three digits. Both must be
// plain identifiers (ErroSistema otherwise).
QString TextoSincronizaKyv(const QString& bancoCentral = QStringLiteral("tarvelonport"),
                           const QString& prefixoEmpresa = QStringLiteral("emp"));

} // namespace Procedimentos
