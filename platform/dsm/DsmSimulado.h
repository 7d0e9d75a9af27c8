#pragma once

#include "platform/dsm/Dsm.h"

#include <QList>

// The DSM component as it runs here: the converters "on the network" are kept in
// "conversores.ini" of PastaSistema, which an operator or a test edits:
//   [DSM]  Conversores = MAC addresses separated by ",", in the order they answer
//          Falha = calls that fail, separated by "," ("Procura" finds nothing,
//                  "LeConfiguracao" and "GravaConfiguracao" answer false)
//   [<MAC>] IP, Dono, Dispositivo, Porta, Porta2, Senha (empty: none), Status, Piscadas
// A missing file is created with one converter, so the dialog can be tried at once.
// The file is written with mode 0600 (it holds the converters' passwords); nothing
// is logged.
class DsmSimulado final : public Dsm
{
public:
    static QString arquivo();

    struct Conversor
    {
        QString mac;
        QString ip;
        QString dono;
        QString dispositivo;
        int porta = 3000;
        int porta2 = 3000;
        QString senha;
        int status = 0;
        int piscadas = 0; // times its LED was blinked
    };
    // Reads and writes the converters of the file (tests seed and inspect them).
    static QList<Conversor> conversores();
    static void gravaConversores(const QList<Conversor>& conversores);
    static void defineFalhas(const QStringList& chamadas);

    void Abre() override;
    void Fecha() override;
    bool MudaIP(const QString& mac, const QString& ipAtual, const QString& ipNovo,
                const QString& senha) override;
    int Status(const QString& ip) override;
    bool LeConfiguracao(const QString& ip, TConfigTibbo& registro) override;
    bool GravaConfiguracao(TConfigTibbo registro, const QString& ip, const QString& senha) override;
    bool PiscaLED(const QString& ip) override;
    void Procura() override;
    void Seleciona(int indice) override;

    bool aberto() const { return aberto_; }
    int selecionado() const { return selecionado_; }

private:
    bool aberto_ = false;
    int selecionado_ = -1;
};
