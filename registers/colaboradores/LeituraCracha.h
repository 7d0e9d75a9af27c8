#pragma once

#include "platform/tmex/Tmex.h"

#include <QString>

#include <optional>

// What the badge readers hand over, as plain functions.
namespace LeituraCracha {

// The ROM as text, elements 7 down to 0 in two upper-case hexadecimal digits each.
QString TextoRom(const Tmex::Rom& rom);
// The code of an iButton: `tamanho` characters from position `inicio` (from 1) of the
// 12-digit serial number; nullopt for a device of family 81, which never gives one.
std::optional<QString> CodigoIbutton(const Tmex::Rom& rom, int inicio, int tamanho);
// The hexadecimal digits of what the proximity reader sent, in order.
QString Hexadecimais(const QByteArray& recebido);
// What the register stores of a card text: its last 6 characters.
QString CodigoProximidade(const QString& cartao);

} // namespace LeituraCracha
