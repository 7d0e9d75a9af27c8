/*
 * Counts the places held by peers that have not identified yet and decides who gets one, who is
 * refused and who is closed to make room. entra books a place under its source and in a queue
 * ordered by arrival, and returns it as a Vaga; the Vaga later brings the callback that closes its
 * peer, and gives the place back through sai when it is released or destroyed. Closing a peer only
 * marks its entry: the counts drop when its Vaga goes. The shared counts and queues are guarded by
 * tranca_.
 */
#include "service/CotaEnderecos.h"

#include <QMutexLocker>

#include <algorithm>

// Emptying the source's cota_ leaves a single owner of the place; otherwise both destructors would
// call sai and the count would drop twice.
CotaEnderecos::Vaga::Vaga(Vaga&& outra) noexcept
    : cota_(std::exchange(outra.cota_, nullptr)), chave_(std::move(outra.chave_)), estranha_(outra.estranha_),
      numero_(outra.numero_)
{
}

CotaEnderecos::Vaga& CotaEnderecos::Vaga::operator=(Vaga&& outra) noexcept
{
    if (this != &outra) {
        // The place held so far is given back before its key and number are overwritten, since sai
        // finds the entry by them.
        libera();
        cota_ = std::exchange(outra.cota_, nullptr);
        chave_ = std::move(outra.chave_);
        estranha_ = outra.estranha_;
        numero_ = outra.numero_;
    }
    return *this;
}

void CotaEnderecos::Vaga::ocupante(std::function<void()> despeja)
{
    if (cota_)
        cota_->ocupa(*this, std::move(despeja));
}

void CotaEnderecos::Vaga::libera()
{
    if (CotaEnderecos* cota = cota_) {
        cota->sai(*this);
        cota_ = nullptr;
    }
}

QString TextoEndereco(const QHostAddress& endereco)
{
    bool ipv4 = false;
    const quint32 v4 = endereco.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : endereco.toString();
}

QString ChaveEndereco(const QHostAddress& endereco)
{
    bool ipv4 = false;
    endereco.toIPv4Address(&ipv4);
    if (ipv4 || endereco.protocol() != QAbstractSocket::IPv6Protocol)
        return TextoEndereco(endereco);
    Q_IPV6ADDR rede = endereco.toIPv6Address();
    // Bytes 8 to 15 are the host half of the address; with them at zero, hosts of one /64 network
    // give the same key.
    std::fill(rede.c + 8, rede.c + 16, quint8{0});
    return QHostAddress(rede).toString() + QStringLiteral("/64");
}

QString CotaEnderecos::Fonte(const QHostAddress& par, const QString& relogio)
{
    return relogio.isEmpty() ? ChaveEndereco(par) : relogio;
}

CotaEnderecos::Vaga CotaEnderecos::entra(const QHostAddress& par, const QString& relogio, Recusa& recusa,
                                         bool* despejou)
{
    const bool doRelogio = !relogio.isEmpty();
    const QString chave = Fonte(par, relogio);
    QMutexLocker tranca(&tranca_);
    if (despejou)
        *despejou = false;
    if (doRelogio) {
        // Those of the address given to another are on their way out. Beyond the share,
        // the one that has waited longest among those asked gives way.
        const auto it = doRelogio_.find(chave);
        const int despejadas = it == doRelogio_.end() ? 0 : it->despejadas;
        // Places already being vacated are not counted against the share. With a share of 3 and 3
        // places held, 3 - 0 reaches it, so the oldest is closed and the newcomer makes 4 held, 1
        // leaving. Another arrival finds 4 - 1 = 3 and must close one more. If no peer of this
        // source can be closed, the newcomer is refused.
        if (ocupadas_.value(chave) - despejadas >= porEndereco_) {
            if (it == doRelogio_.end() || !despeja(it->fila)) {
                recusa = Recusa::Endereco;
                return {};
            }
            ++it->despejadas;
            if (despejou)
                *despejou = true;
        }
    } else if (ocupadas_.value(chave) >= porEndereco_) {
        recusa = Recusa::Endereco;
        return {};
    }
    // Strangers already told to close stay in fila_ until they are gone, so they still count here.
    if (!doRelogio && static_cast<int>(fila_.size()) >= estranhos_) {
        recusa = Recusa::Estranhos;
        return {};
    }
    recusa = Recusa::Nenhuma;
    // Nothing is booked before this point, so a refusal leaves the counts as they were.
    ++ocupadas_[chave];
    // Numbers only grow, so the map's key order is the order of arrival and its first entry has
    // waited longest.
    const quint64 numero = ++proximo_;
    if (doRelogio)
        doRelogio_[chave].fila.emplace(numero, Ocupante{});
    else
        fila_.emplace(numero, Ocupante{});
    return Vaga(this, chave, !doRelogio, numero);
}

void CotaEnderecos::ocupa(const Vaga& vaga, std::function<void()> despeja)
{
    QMutexLocker tranca(&tranca_);
    Fila* fila = &fila_;
    if (!vaga.estranha_) {
        const auto doRelogio = doRelogio_.find(vaga.chave_);
        if (doRelogio == doRelogio_.end())
            return;
        fila = &doRelogio->fila;
    }
    const auto it = fila->find(vaga.numero_);
    // A callback for a place that has gone, or whose peer was already told to close, is dropped.
    if (it != fila->end() && !it->second.despejado)
        it->second.despeja = std::move(despeja);
}

bool CotaEnderecos::despeja(Fila& fila)
{
    for (auto& [numero, ocupante] : fila) {
        // A place without a callback has no peer to close yet, so it is passed over even when it
        // is the oldest.
        if (ocupante.despejado || !ocupante.despeja)
            continue;
        ocupante.despejado = true;
        ++despejando_;
        // The callback is taken out of the entry, so it can run only once. It runs with tranca_
        // held: releasing a Vaga inside it would wait for the same lock forever.
        std::exchange(ocupante.despeja, {})();
        return true;
    }
    return false;
}

bool CotaEnderecos::despejaEstranho()
{
    QMutexLocker tranca(&tranca_);
    return despeja(fila_);
}

int CotaEnderecos::despejando() const
{
    QMutexLocker tranca(&tranca_);
    return despejando_;
}

int CotaEnderecos::ocupadas(const QString& fonte) const
{
    QMutexLocker tranca(&tranca_);
    return ocupadas_.value(fonte);
}

int CotaEnderecos::estranhos() const
{
    QMutexLocker tranca(&tranca_);
    return static_cast<int>(fila_.size());
}

void CotaEnderecos::sai(const Vaga& vaga)
{
    QMutexLocker tranca(&tranca_);
    const auto it = ocupadas_.find(vaga.chave_);
    // The source's entry goes with its last place, so the hash does not grow with each address
    // ever seen.
    if (it != ocupadas_.end() && --it.value() <= 0)
        ocupadas_.erase(it);
    if (vaga.estranha_) {
        const auto estranho = fila_.find(vaga.numero_);
        if (estranho == fila_.end())
            return;
        if (estranho->second.despejado)
            --despejando_;
        fila_.erase(estranho);
        return;
    }
    const auto doRelogio = doRelogio_.find(vaga.chave_);
    if (doRelogio == doRelogio_.end())
        return;
    const auto ocupante = doRelogio->fila.find(vaga.numero_);
    if (ocupante != doRelogio->fila.end()) {
        // A place that was being vacated also leaves both counters of closings, which keeps the
        // subtraction in entra right.
        if (ocupante->second.despejado) {
            --despejando_;
            --doRelogio->despejadas;
        }
        doRelogio->fila.erase(ocupante);
    }
    if (doRelogio->fila.empty())
        doRelogio_.erase(doRelogio);
}
