#pragma once

#include <QByteArray>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// The calls of the 1-Wire TMEX library the iButton reader relies on, named as the
// library names them. A session handle of 0 or less means no port was obtained.
class Tmex
{
public:
    using Rom = std::array<quint16, 8>;

    virtual ~Tmex() = default;

    virtual int TMExtendedStartSession(int porta, int tipoPorta) = 0;
    // 1 or 2: the adapter is ready.
    virtual int TMSetup(int sessao) = 0;
    // 1: a device was found on the line.
    virtual int TMNext(int sessao, QByteArray& estado) = 0;
    // Fills the 8 ROM bytes: family code in element 0, CRC in element 7.
    virtual int TMRom(int sessao, QByteArray& estado, Rom& rom) = 0;
    virtual int TMEndSession(int sessao) = 0;
    virtual int TMClose(int sessao) = 0;
};

// The adapter as it runs here: a port of a number and type, an adapter that answers
// its set-up or not, and the device on the line (none at first). Every call is recorded.
class TmexSimulado final : public Tmex
{
public:
    int porta = 1;
    int tipoPorta = 1;
    bool adaptadorResponde = true;
    std::optional<Rom> dispositivo;

    const QStringList& chamadas() const { return chamadas_; }
    // The ROM of a device of `familia` whose 12-digit serial number is `serie`
    // (hexadecimal, most significant digit first).
    static Rom RomDe(quint8 familia, const QString& serie);

    int TMExtendedStartSession(int porta, int tipoPorta) override;
    int TMSetup(int sessao) override;
    int TMNext(int sessao, QByteArray& estado) override;
    int TMRom(int sessao, QByteArray& estado, Rom& rom) override;
    int TMEndSession(int sessao) override;
    int TMClose(int sessao) override;

private:
    QStringList chamadas_;
};

// The run's adapter: a simulated one unless one was installed.
Tmex& TmexAtual();
void DefineTmex(std::unique_ptr<Tmex> tmex);
