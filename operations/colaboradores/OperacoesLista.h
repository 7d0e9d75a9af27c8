#pragma once

#include <QString>

// The operations of an employee list row, as its "Operação" column shows them.
inline const QString Inclusao = QStringLiteral("Inclusão");
inline const QString Edicao = QStringLiteral("Edição");
inline const QString Exclusao = QStringLiteral("Exclusão");
