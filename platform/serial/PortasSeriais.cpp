/*
 * Matches the devices found on the computer with COM numbers in two passes. The first gives out
 * the numbers fixed by [PORTAS] or by a ttyS name, and the second fills gaps for the rest. Lista
 * only reads the settings; a number chosen in the second pass lasts once GravaPorta writes it.
 */
#include "platform/serial/PortasSeriais.h"

#include "core/settings/IniFile.h"
#include "platform/serial/PortaCom.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSet>

#include <algorithm>

namespace {

const QString SecaoPortas = QStringLiteral("PORTAS");

// n of /dev/ttyS<n-1>.
std::optional<int> NumeroTtyS(const QString& dispositivo)
{
    // Five digits at most keep the conversion within range; /dev/ttyS0 gives 1.
    static const QRegularExpression ttyS(QStringLiteral("^/dev/ttyS(\\d{1,5})$"));
    const QRegularExpressionMatch m = ttyS.match(dispositivo);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt() + 1;
}

} // namespace

QStringList PortasSeriaisSistema::dispositivos() const
{
    QStringList lista;
    for (const QSerialPortInfo& porta : QSerialPortInfo::availablePorts())
        lista << porta.systemLocation();
    return lista;
}

namespace PortasSeriais {

QList<PortaSerial> Lista(const IniFile& ini, const FontePortasSeriais& fonte)
{
    // The numbers of [PORTAS] by the device they name, and every number a key takes.
    QHash<QString, int> porChave;
    QSet<int> ocupados;
    for (const QString& chave : ini.chaves(SecaoPortas)) {
        const std::optional<int> numero = PortaCom::Numero(chave);
        if (!numero)
            continue;
        // Reserved even when the key is blank or its device is absent, so that no other device
        // takes the number.
        ocupados.insert(*numero);
        const QString dispositivo = ini.lerTexto(SecaoPortas, chave).trimmed();
        // When two keys name the same device, the first one listed wins.
        if (!dispositivo.isEmpty() && !porChave.contains(dispositivo))
            porChave.insert(dispositivo, *numero);
    }

    QList<PortaSerial> portas;
    QStringList semNumero;
    for (const QString& dispositivo : fonte.dispositivos()) {
        std::optional<int> numero;
        if (porChave.contains(dispositivo))
            numero = porChave.value(dispositivo);
        else if (const std::optional<int> n = NumeroTtyS(dispositivo); n && !ocupados.contains(*n))
            numero = n;
        if (!numero) {
            // Left for later, since the free numbers are known only after every fixed one is
            // taken. With COM1 set to /dev/ttyUSB0, /dev/ttyS0 cannot have 1 and gets 2 if that is
            // free.
            semNumero << dispositivo;
            continue;
        }
        ocupados.insert(*numero);
        portas.append({*numero, PortaCom::Nome(*numero), dispositivo, false});
    }
    int livre = 1;
    for (const QString& dispositivo : std::as_const(semNumero)) {
        while (ocupados.contains(livre))
            ++livre;
        ocupados.insert(livre);
        portas.append({livre, PortaCom::Nome(livre), dispositivo, true});
    }
    std::sort(portas.begin(), portas.end(),
              [](const PortaSerial& a, const PortaSerial& b) { return a.numero < b.numero; });
    return portas;
}

void GravaPorta(IniFile& ini, const PortaSerial& porta)
{
    if (porta.novo)
        ini.gravarTexto(SecaoPortas, porta.nome, porta.dispositivo);
}

} // namespace PortasSeriais
