#include "service/PortariaServico.h"

#include "service/TSockThread.h"

#include <QMetaObject>
#include <QMutexLocker>

namespace {
constexpr qint64 IdadeMaximaMs = 60000;
constexpr qint64 RecargaMinimaMs = 5000;
} // namespace

std::optional<BancoServico::Relogio> PortariaServico::relogioPorNumero(BancoServico& banco,
                                                                       const QString& numeroREP)
{
    return busca(banco, porNumero_, numeroREP.left(17));
}

std::optional<BancoServico::Relogio> PortariaServico::relogioPorMac(BancoServico& banco, const QString& mac)
{
    return busca(banco, porMac_, mac);
}

std::optional<BancoServico::Relogio>
PortariaServico::busca(BancoServico& banco, const QHash<QString, int>& indice, const QString& chave)
{
    QMutexLocker tranca(&trancaCadastro_);
    const bool velho = !lidoHa_.isValid() || lidoHa_.hasExpired(IdadeMaximaMs);
    if (velho || (!indice.contains(chave) && lidoHa_.hasExpired(RecargaMinimaMs))) {
        relogios_ = banco.relogiosCadastrados();
        porNumero_.clear();
        porMac_.clear();
        for (int i = 0; i < relogios_.size(); ++i) {
            if (!porNumero_.contains(relogios_[i].numeroREP))
                porNumero_.insert(relogios_[i].numeroREP, i);
            if (!relogios_[i].mac.isEmpty() && !porMac_.contains(relogios_[i].mac))
                porMac_.insert(relogios_[i].mac, i);
        }
        lidoHa_.start();
    }
    const auto it = indice.constFind(chave);
    if (it == indice.cend())
        return std::nullopt;
    return relogios_.at(it.value());
}

bool PortariaServico::enderecoAceito(const QString& ipCadastrado, const QHostAddress& par) const
{
    if (!verificaEndereco_)
        return true;
    const QHostAddress cadastrado(ipCadastrado.trimmed());
    if (cadastrado.isNull())
        return true;
    return cadastrado.isEqual(par, QHostAddress::TolerantConversion);
}

void PortariaServico::assume(int idColetor, TSockThread* sessao)
{
    QMutexLocker tranca(&tranca_);
    TSockThread* anterior = sessoes_.value(idColetor);
    sessoes_.insert(idColetor, sessao);
    // Posted while the lock is held: the older session cannot be deleted before it
    // has called libera, which waits for the lock.
    if (anterior && anterior != sessao)
        QMetaObject::invokeMethod(
            anterior, [anterior] { anterior->encerraPorOutraSessao(); }, Qt::QueuedConnection);
}

void PortariaServico::libera(int idColetor, const TSockThread* sessao)
{
    QMutexLocker tranca(&tranca_);
    const auto it = sessoes_.constFind(idColetor);
    if (it != sessoes_.cend() && it.value() == sessao)
        sessoes_.erase(it);
}

int PortariaServico::sessoes() const
{
    QMutexLocker tranca(&tranca_);
    return static_cast<int>(sessoes_.size());
}
