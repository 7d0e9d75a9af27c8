/*
 * Fixed texts that name a clock's model, shared by code that stores or compares it; inline gives
 * the whole program one object per code, however many sources include them.
 */
#pragma once

#include <QString>

// Model codes of tbcoletor.tipoequipamento.
namespace Modelo {

inline const QString M7X = QStringLiteral("7X");
inline const QString PRISMA = QStringLiteral("PRISMA");
inline const QString REPSUP = QStringLiteral("REPSUP");
// Nine characters, the full width of tbcoletor.tipoequipamento; it also begins with REPSUP, so
// compare whole codes, not prefixes.
inline const QString REPSUP671 = QStringLiteral("REPSUP671");
inline const QString HEXA = QStringLiteral("HEXA");
inline const QString SFADV = QStringLiteral("SFADV");
inline const QString COMPAC = QStringLiteral("COMPAC");
inline const QString CLASS = QStringLiteral("CLASS");
inline const QString CI671 = QStringLiteral("CI671");
inline const QString TOPD = QStringLiteral("TOPD");
inline const QString MDREP = QStringLiteral("MDREP");
inline const QString REPIP = QStringLiteral("REPIP");

} // namespace Modelo
