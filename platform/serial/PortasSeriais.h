#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

// The serial devices of the computer; tests hand in a list of their own.
class FontePortasSeriais
{
public:
    virtual ~FontePortasSeriais() = default;
    // Device paths ("/dev/ttyS0", "/dev/ttyUSB0").
    virtual QStringList dispositivos() const = 0;
};

// The devices QSerialPortInfo lists.
class PortasSeriaisSistema : public FontePortasSeriais
{
public:
    QStringList dispositivos() const override;
};

// One serial port as the operator sees it: "COM<numero>" and its device. `novo`: the
// device has no number of its own yet; GravaPorta writes its [PORTAS] key.
struct PortaSerial
{
    int numero = 0;
    QString nome;
    QString dispositivo;
    bool novo = false;
};

namespace PortasSeriais {

// The ports of the devices, in the order of their numbers. A device takes the number
// of the [PORTAS] "COM<n>" key that names it, else n from /dev/ttyS<n-1>, else the
// lowest number that neither another device nor a [PORTAS] key takes.
QList<PortaSerial> Lista(const IniFile& ini, const FontePortasSeriais& fonte);

// Writes the [PORTAS] key of a port that has no number of its own; nothing otherwise.
// Throws ErroArquivo when sistema.ini cannot be written.
void GravaPorta(IniFile& ini, const PortaSerial& porta);

} // namespace PortasSeriais
