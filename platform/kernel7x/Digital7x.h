#pragma once

#include <QByteArray>
#include <QString>

// The 7X form of a template used by the simulated component: a 4-byte header holding
// the owner (the number written in characters 13 to 20 of the matricula left-padded with
// "0" to 20), 32-bit little-endian, then the template's own bytes.
namespace digital7x {

inline constexpr int TamanhoCabecalho = 4;

// The matricula left-padded with "0" to 20 characters; empty when it is longer or holds
// anything but digits.
QString Matricula20(const QString& matricula);
// The owner part of an identifier or a padded matricula (characters 13 to 20).
bool Dono(const QString& texto, quint32& dono);
QByteArray Monta(quint32 dono, const QByteArray& corpo);
// False for a text without header or without template bytes.
bool Le(const QByteArray& digital, quint32& dono, QByteArray& corpo);

} // namespace digital7x
