#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Files that hold what no other user of the computer may read: logs (a log may hold
// what a clock sent), and every file with PIS or CPF (AFD files, collection files,
// exports, reports). Nothing is granted to others.
namespace ArquivoPrivado {

// 0600: files only the system reads back (logs, work files).
inline constexpr QFileDevice::Permissions SoDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// 0640: files handed to the operator's other programs (AFD files, exports, reports).
inline constexpr QFileDevice::Permissions DonoEGrupo = SoDono | QFileDevice::ReadGroup;

// Appends `dados` to the file, or with `anexa` false writes them in place of what it
// held. A new file is created with mode 0600 and an older one is brought to it. False
// when the file cannot be written.
bool Grava(const QString& caminho, const QByteArray& dados, bool anexa = true);

// Gives an open file (a QSaveFile before anything is written to it) `permissoes`. A file
// system without modes (FAT, as on USB sticks) keeps its own.
void Restringe(QFileDevice& arquivo, QFileDevice::Permissions permissoes);

} // namespace ArquivoPrivado
