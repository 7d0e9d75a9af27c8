#pragma once

#include <QString>

#include <functional>

// The configuration record of one converter, as far as the set-up dialog reads and
// writes it. An empty record (all texts empty, all numbers 0) is a reset one.
struct TConfigTibbo
{
    QString dono;        // "Nome principal"
    QString dispositivo; // "Nome secundário"
    QString mac;
    QString ip;
    quint16 porta = 0;
    quint16 porta2 = 0; // written with the same value as `porta`
    QString senha;
};

// The component that finds and sets up serial-to-Ethernet converters on the local
// network, in the order of its interface. Results arrive through the two events,
// in the thread that called `Procura`.
class Dsm
{
public:
    virtual ~Dsm() = default;

    virtual void Abre() = 0;
    virtual void Fecha() = 0;
    virtual bool MudaIP(const QString& mac, const QString& ipAtual, const QString& ipNovo,
                        const QString& senha) = 0;
    // See TextoStatus for the values.
    virtual int Status(const QString& ip) = 0;
    // Fills `registro` from the converter at `ip`; `registro.senha` is the password
    // the converter is asked with and is left as it is. False when the converter does
    // not answer or refuses the password.
    virtual bool LeConfiguracao(const QString& ip, TConfigTibbo& registro) = 0;
    // Writes `registro` into the converter at `ip`, authorised by `senha`.
    virtual bool GravaConfiguracao(TConfigTibbo registro, const QString& ip, const QString& senha) = 0;
    virtual bool PiscaLED(const QString& ip) = 0;
    // Broadcast search: one OnBroadItem per converter found, OnProgress while it runs.
    virtual void Procura() = 0;
    virtual void Seleciona(int indice) = 0;

    std::function<void(const QString& pMACAddress, const QString& pIPAddress, const QString& pOwner,
                       const QString& pDevice, int pID, bool pValid)>
        OnBroadItem;
    std::function<void(int Max, int Pos)> OnProgress;
};

// The text of a status value: "Ok", "Erro", ... "Erro desconhecido".
QString TextoStatus(int status);
