#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class Kernel7x;
class TdmDados;
struct RegistroKernel;
struct SRegistro;

// What a packet collection of a 7X clock left.
struct ResultadoColeta7x
{
    bool contou = false;          // the clock answered the first count
    int quantidade = 0;           // punches the clock held at the start
    int gravados = 0;             // punches stored in tbregistro
    bool recusada = false;        // a punch was refused: its packet rolled back and stayed on the clock
    std::optional<int> restantes; // the count after the run, when the clock answered

    // Every punch counted at the start was stored.
    bool completa() const { return contou && !recusada && gravados >= quantidade; }
};

// The tbregistro row of a punch read from the clock `idColetor` in the run begun `inicio`.
RegistroKernel RegistroDoKernel(const SRegistro& registro, int idColetor, const QDateTime& inicio);

// Fetches the punches of a 7X clock packet by packet into tbregistro and deletes each
// packet from the clock once its punches are stored, in one transaction per packet. A
// refused punch rolls its packet back and ends the run with the packet still on the
// clock. The run is logged in tblogcoleta (closed with "S" only when complete) and, when
// complete and not empty, sets the clock's ultimacoleta and dadosultimacoleta; the count
// after the run goes to qtderegistros. Database errors other than a refused punch are
// thrown (ErroBanco).
class ColetaPacotes7x
{
public:
    ColetaPacotes7x(Kernel7x& kernel, TdmDados& dados);

    std::function<void(const QString&)> aoStatus; // the window's status text
    std::function<void(int)> aoIniciar;           // the bar's maximum
    std::function<void()> aoAvancar;              // one punch read

    ResultadoColeta7x executa(int indiceKernel, int idColetor, const QDateTime& inicio);

private:
    void status(const QString& texto) const;
    // Stores one packet already received; false when a punch was refused.
    bool gravaPacote(int indiceKernel, int idColetor, const QDateTime& inicio, int& gravados);

    Kernel7x& kernel_;
    TdmDados& dados_;
};
