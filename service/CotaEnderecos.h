#pragma once

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QString>

#include <utility>

// An address as text, IPv4 whether it came so or mapped into IPv6 (a listener on any
// address sees IPv4 peers as "::ffff:a.b.c.d").
QString TextoEndereco(const QHostAddress& endereco);

// How many peers of one source address may wait to identify at once. A peer holds its
// place (a Vaga) from its acceptance until it identifies or goes; clocks that identified
// no longer count, so the clocks behind one NAT need room only for reconnecting together.
// Shared by every thread; it outlives the places it gave.
class CotaEnderecos
{
public:
    explicit CotaEnderecos(int porEndereco) : porEndereco_(porEndereco) {}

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
        void libera();

    private:
        friend class CotaEnderecos;
        Vaga(CotaEnderecos* cota, QString endereco) : cota_(cota), endereco_(std::move(endereco)) {}

        CotaEnderecos* cota_ = nullptr;
        QString endereco_;
    };

    // A place for a peer of `par`; none (not valida) when its address has all of its own.
    Vaga entra(const QHostAddress& par);
    int ocupadas(const QHostAddress& par) const;
    int porEndereco() const { return porEndereco_; }

private:
    void sai(const QString& endereco);

    int porEndereco_;
    mutable QMutex tranca_;
    QHash<QString, int> ocupadas_;
};
