/*
 * Turns port names into numbers and numbers into device paths, where a non-empty [PORTAS] setting
 * wins over the default.
 */
#include "platform/serial/PortaCom.h"

#include "core/settings/IniFile.h"

namespace PortaCom {

namespace {
const QString SecaoPortas = QStringLiteral("PORTAS");
}

std::optional<int> Numero(const QString& nome)
{
    if (!nome.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive))
        return std::nullopt;
    const QString digitos = nome.mid(3);
    // Six digits at most keep toInt within range.
    if (digitos.isEmpty() || digitos.size() > 6)
        return std::nullopt;
    for (QChar c : digitos)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int numero = digitos.toInt();
    // Zero is refused because the default device takes n-1. Leading zeros are accepted: "COM03"
    // gives 3, and Dispositivo then looks up the key "COM3".
    if (numero < 1)
        return std::nullopt;
    return numero;
}

QString Nome(int numero)
{
    return QStringLiteral("COM%1").arg(numero);
}

QString Dispositivo(const IniFile& ini, int numero)
{
    if (numero < 1)
        return {};
    const QString configurado = ini.lerTexto(SecaoPortas, Nome(numero)).trimmed();
    if (!configurado.isEmpty())
        return configurado;
    return QStringLiteral("/dev/ttyS%1").arg(numero - 1);
}

QString Dispositivo(const IniFile& ini, const QString& nome)
{
    const auto numero = Numero(nome);
    return numero ? Dispositivo(ini, *numero) : QString();
}

} // namespace PortaCom
