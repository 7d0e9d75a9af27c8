#pragma once

#include "drivers/afd/RodadaColeta.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>

// A model of a clock and of the exchange with it, to drive the collection run against: the
// clock's truth (what it holds at each NSR of its numbering), how it answers, and a
// transport that loses, delays, doubles and swaps replies. One seed fixes a world.
namespace ModeloColeta {

enum class Defeito
{
    Proximo,   // the NSR field says the next NSR
    Anterior,  // ... the previous one
    Longe,     // ... one far ahead
    AlemDoFim, // ... one past the announced last
    Cortada,
    TipoRuim,
    DataRuim,
    HoraRuim,
    Cabecalho,    // a header line stands there
    Trailer,      // a trailer line stands there
    Troca,        // swapped with the line after it
    DoisSeguidos, // it and the line after it each say the NSR after their own
};

enum class Falta
{
    Seguinte, // a request from an NSR it lacks starts at the next it holds
    Sem113,   // "no record" for a request that starts at an NSR it lacks
    Lote113,  // "no record" for any request that holds an NSR it lacks
};

// A record of the clock `relogio` at `nsr`, made from the reference records of the layout.
QByteArray Registro(int nsr, bool portaria671, int relogio = 0);
// Whether `linha` is the well-formed record of `nsr`.
bool RegistroDoLugar(const QByteArray& linha, int nsr);

struct Resposta
{
    enum class Tipo
    {
        Linhas,
        SemRegistro,
        OutroComando,
    } tipo = Tipo::Linhas;
    QList<QByteArray> linhas;
};

struct Mundo
{
    quint32 semente = 0;
    RodadaColeta::Resposta resposta = RodadaColeta::Resposta::Lotes;
    RodadaColeta::Numeracao numeracao = RodadaColeta::Numeracao::Continua;
    bool portaria671 = false;
    int relogio = 0; // which clock's records (another clock: other dates)
    int lote = 50;
    Falta falta = Falta::Sem113;
    std::map<int, QByteArray> linhas; // the clock's numbering: NSR -> the line it sends there
    std::set<int> repetidas;          // lines it sends twice in a row
    std::map<int, Defeito> defeitos;
    int aMais = 0;              // NSRs announced past its last record
    bool semAnuncio = false;    // a whole-AFD clock that announces no last NSR
    bool passaDoPedido = false; // a whole-AFD clock that answers from the NSR after the one asked
    bool listaPrimeiro = false; // a whole-AFD clock that lists its first record first
    // The transport of the faulty runs: chance of each event per send.
    double perde = 0, atrasa = 0, duplica = 0, outroComando = 0;
    bool renovaNaRodada = true; // false: the collector ends its run to renew (drennic)
    double pontosDurante = 0;   // chance of a punch made after each request of a faulty run

    int ultimo() const { return linhas.empty() ? 0 : linhas.rbegin()->first; }
    std::optional<int> anunciado() const;
    Resposta responde(const RodadaColeta::Pedido& p) const;
    void marca(); // a punch made now
    QString descreve() const;
};

// The world of a seed.
Mundo Gera(quint32 semente);
// Applies the faults to a clock of records at `nsrs`, in order.
void Monta(Mundo& m, const std::set<int>& nsrs);

// The replies on the way: a send that is lost, late (after the resend), doubled, or
// answered by another command; a renewed exchange loses everything on the way.
class Transporte
{
public:
    struct Chegada
    {
        Resposta resposta;
        bool reenviado = false;
    };
    // What the collector takes for a request whose true answer is `certa`; none when three
    // sends bring nothing.
    std::optional<Chegada> troca(const Resposta& certa, const Mundo& m, bool falhas, std::mt19937& g);
    void renova() { caminho_.clear(); }

private:
    std::deque<Resposta> caminho_;
};

} // namespace ModeloColeta
