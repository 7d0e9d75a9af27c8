#pragma once

#include <QByteArray>
#include <QString>

// Log files the system writes (communication logs of the clock drivers): only their
// owner may read them, since a log may hold what a clock sent.
namespace ArquivoPrivado {

// Appends `dados` to the file, or with `anexa` false writes them in place of what it
// held. A new file is created with mode 0600 and an older one is brought to it. False
// when the file cannot be written.
bool Grava(const QString& caminho, const QByteArray& dados, bool anexa = true);

} // namespace ArquivoPrivado
