/*
 * Gives the program one shared Tmex object, a simulated one unless DefineTmex has put another in
 * place. The simulation logs each call and answers from its members: a session opens only for the
 * matching port and type, and its number must be passed to the setup, search and ROM calls.
 */
#include "platform/tmex/Tmex.h"

namespace {

constexpr int Sessao = 7;

std::unique_ptr<Tmex>& InstanciaTmex()
{
    static std::unique_ptr<Tmex> instancia;
    return instancia;
}

} // namespace

Tmex& TmexAtual()
{
    std::unique_ptr<Tmex>& instancia = InstanciaTmex();
    if (!instancia)
        instancia = std::make_unique<TmexSimulado>();
    return *instancia;
}

void DefineTmex(std::unique_ptr<Tmex> tmex)
{
    // Destroys the former object, so references from TmexAtual end here. After a null pointer, the
    // next TmexAtual makes a new simulation.
    InstanciaTmex() = std::move(tmex);
}

Tmex::Rom TmexSimulado::RomDe(quint8 familia, const QString& serie)
{
    Rom rom{};
    rom[0] = familia;
    // Elements 6 down to 1 hold the serial number, most significant byte first.
    const QString texto = serie.rightJustified(12, u'0');
    // For "0000001A2B3C", element 6 gets 00 and element 1 gets 3C.
    for (int i = 0; i < 6; ++i)
        rom[6 - i] = quint16(texto.mid(i * 2, 2).toUInt(nullptr, 16));
    rom[7] = 0xA5;
    return rom;
}

int TmexSimulado::TMExtendedStartSession(int portaPedida, int tipoPedido)
{
    chamadas_ << QStringLiteral("TMExtendedStartSession(%1,%2)").arg(portaPedida).arg(tipoPedido);
    return portaPedida == porta && tipoPedido == tipoPorta ? Sessao : 0;
}

int TmexSimulado::TMSetup(int sessao)
{
    chamadas_ << QStringLiteral("TMSetup");
    return sessao == Sessao && adaptadorResponde ? 1 : 0;
}

int TmexSimulado::TMNext(int sessao, QByteArray&)
{
    chamadas_ << QStringLiteral("TMNext");
    // Answers 1 on each call while a device is set, so a search loop needs its own end.
    return sessao == Sessao && dispositivo ? 1 : 0;
}

int TmexSimulado::TMRom(int sessao, QByteArray&, Rom& rom)
{
    chamadas_ << QStringLiteral("TMRom");
    if (sessao != Sessao || !dispositivo)
        return 0;
    rom = *dispositivo;
    return 1;
}

int TmexSimulado::TMEndSession(int)
{
    chamadas_ << QStringLiteral("TMEndSession");
    return 1;
}

int TmexSimulado::TMClose(int)
{
    chamadas_ << QStringLiteral("TMClose");
    return 1;
}
