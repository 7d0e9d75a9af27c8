#pragma once

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QString>

#include <functional>
#include <map>
#include <utility>

// An address as text, IPv4 whether it came so or mapped into IPv6 (a listener on any
// address sees IPv4 peers as "::ffff:a.b.c.d").
QString TextoEndereco(const QHostAddress& endereco);
// The source a share is kept for: an IPv4 address, or the /64 network of an IPv6 one,
// which is what one host or one site is given ("2001:db8:1:2::/64").
QString ChaveEndereco(const QHostAddress& endereco);

// The peers waiting to identify. A peer holds its place (a Vaga) from its acceptance until
// it identifies or goes; clocks that identified no longer count, so the clocks behind one
// NAT need room only for reconnecting together. Each source (Fonte) may hold
// `porEndereco` places (the addresses of one clock's host name are one source);
// strangers, peers from an address no clock's row holds, hold at
// most `estranhos` places together, so they never take the room of the clocks: when the
// connection cap is reached, a peer from a clock's address closes the stranger that has
// waited longest (despejaEstranho). When a clock's address holds its share, a new peer
// from it closes instead the one of that address that has waited longest among those
// already asked to identify (ocupante): a clock answers at once, so a crowd from its
// address cannot keep it out. Shared by every thread; it outlives the places it gave.
class CotaEnderecos
{
public:
    CotaEnderecos(int porEndereco, int estranhos) : porEndereco_(porEndereco), estranhos_(estranhos) {}

    class Vaga
    {
    public:
        Vaga() = default;
        Vaga(Vaga&& outra) noexcept;
        Vaga& operator=(Vaga&& outra) noexcept;
        Vaga(const Vaga&) = delete;
        Vaga& operator=(const Vaga&) = delete;
        ~Vaga() { libera(); }

        bool valida() const { return cota_ != nullptr; }
        bool estranha() const { return estranha_; }
        // `despeja` closes the place's peer when it is given to another (a stranger's, or one
        // of a clock's address). It is called under the share's lock, so the peer cannot go
        // meanwhile (it gives its place back first); it must only post.
        void ocupante(std::function<void()> despeja);
        void libera();

    private:
        friend class CotaEnderecos;
        Vaga(CotaEnderecos* cota, QString chave, bool estranha, quint64 numero)
            : cota_(cota), chave_(std::move(chave)), estranha_(estranha), numero_(numero)
        {
        }

        CotaEnderecos* cota_ = nullptr;
        QString chave_;
        bool estranha_ = false;
        quint64 numero_ = 0; // order of arrival
    };

    // Whose share a peer of `par` takes: `relogio`, the source of a clock's address
    // (PortariaServico::fonteDoRelogio), whoever shares its network; a stranger's
    // ChaveEndereco when empty.
    static QString Fonte(const QHostAddress& par, const QString& relogio);

    enum class Recusa
    {
        Nenhuma,
        Endereco,  // its source holds porEndereco places
        Estranhos, // strangers hold their part
    };
    // A place for a peer of `par` (`relogio`: the source of a clock's address, empty for a
    // stranger); none (not valida) and why in `recusa` when there is no room. `despejou`,
    // when given, tells whether the peer of the source that waited longest was closed for it.
    Vaga entra(const QHostAddress& par, const QString& relogio, Recusa& recusa, bool* despejou = nullptr);
    // Closes the stranger that has waited longest and has a peer (ocupante); false when
    // there is none. Places closed so (and those of a clock's address given to another),
    // until their peers are gone, are despejando().
    bool despejaEstranho();
    int despejando() const;
    // The places of a source (Fonte).
    int ocupadas(const QString& fonte) const;
    int estranhos() const;
    int porEndereco() const { return porEndereco_; }
    int parteEstranhos() const { return estranhos_; }

private:
    struct Ocupante
    {
        std::function<void()> despeja;
        bool despejado = false;
    };
    using Fila = std::map<quint64, Ocupante>; // oldest first
    // The places of a clock's address; those given to another count no more.
    struct DoRelogio
    {
        Fila fila;
        int despejadas = 0;
    };
    void sai(const Vaga& vaga);
    void ocupa(const Vaga& vaga, std::function<void()> despeja);
    // Under tranca_: closes the peer of `fila` that has waited longest and has one
    // (ocupante), not closed yet.
    bool despeja(Fila& fila);

    int porEndereco_;
    int estranhos_;
    mutable QMutex tranca_;
    QHash<QString, int> ocupadas_;
    Fila fila_;                           // the strangers' places
    QHash<QString, DoRelogio> doRelogio_; // the places of clocks' addresses
    quint64 proximo_ = 0;
    int despejando_ = 0;
};
