#pragma once

#include <QString>

#include <optional>

class IniFile;

// Serial ports keep the names the operator knows, "COM<n>". A port is the device that
// sistema.ini [PORTAS] "COM<n>" names, else /dev/ttyS<n-1>.
namespace PortaCom {

// The whole number after "COM" (any case), at least 1; nullopt for another name.
std::optional<int> Numero(const QString& nome);

QString Nome(int numero);

// The device of "COM<n>"; empty when the name is not a port name.
QString Dispositivo(const IniFile& ini, const QString& nome);
QString Dispositivo(const IniFile& ini, int numero);

} // namespace PortaCom
