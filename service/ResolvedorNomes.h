#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// Looks the host name `nome` up afresh, on a thread of its own: no answer is kept, so a
// name whose address moved is seen at once (Qt's own lookups keep answers for a minute).
// The addresses found (none: not found) reach `resposta` on the thread of `receptor`,
// unless `receptor` is gone by then.
void ConsultaNome(const QString& nome, QObject* receptor,
                  std::function<void(const QList<QHostAddress>&)> resposta);
