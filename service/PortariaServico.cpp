#include "service/PortariaServico.h"

#include "service/CotaEnderecos.h"
#include "service/TSockThread.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

namespace {
constexpr qint64 IdadeMaximaMs = 60000;
constexpr qint64 RecargaMinimaMs = 5000;
constexpr qint64 ResolucaoValidaMs = 60000;
constexpr qint64 FalhaResolucaoValidaMs = 10000;

QString Enderecos(const QList<QHostAddress>& enderecos)
{
    QStringList textos;
    for (const QHostAddress& endereco : enderecos)
        textos << TextoEndereco(endereco);
    return textos.join(QStringLiteral(", "));
}
// Where the clock is: its address or host name, or its url's for a dynamic address.
QString Local(const BancoServico::Relogio& relogio)
{
    return relogio.ipDinamico && !relogio.url.isEmpty() ? relogio.url : relogio.ip;
}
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
    if (velho || (!indice.contains(chave) && lidoHa_.hasExpired(RecargaMinimaMs)))
        le(banco);
    const auto it = indice.constFind(chave);
    if (it == indice.cend())
        return std::nullopt;
    return relogios_.at(it.value());
}

void PortariaServico::atualiza(BancoServico& banco)
{
    QMutexLocker tranca(&trancaCadastro_);
    if (!lidoHa_.isValid() || lidoHa_.hasExpired(IdadeMaximaMs))
        le(banco);
}

void PortariaServico::le(BancoServico& banco)
{
    relogios_ = banco.relogiosCadastrados();
    porNumero_.clear();
    porMac_.clear();
    QSet<QString> enderecos;
    for (int i = 0; i < relogios_.size(); ++i) {
        const BancoServico::Relogio& relogio = relogios_[i];
        if (!porNumero_.contains(relogio.numeroREP))
            porNumero_.insert(relogio.numeroREP, i);
        if (!relogio.mac.isEmpty() && !porMac_.contains(relogio.mac))
            porMac_.insert(relogio.mac, i);
        const QHostAddress endereco(Local(relogio));
        if (!endereco.isNull())
            enderecos.insert(TextoEndereco(endereco));
    }
    lidoHa_.start();
    {
        QMutexLocker trancaResolucoes(&trancaResolucoes_);
        for (const Resolucao& resolucao : std::as_const(resolucoes_))
            if (resolucao.validaAte > relogioResolucoes_.elapsed())
                for (const QHostAddress& endereco : resolucao.enderecos)
                    enderecos.insert(TextoEndereco(endereco));
    }
    QMutexLocker trancaEnderecos(&trancaEnderecos_);
    enderecos_ = std::move(enderecos);
}

bool PortariaServico::doRelogio(const QHostAddress& par) const
{
    const QString endereco = TextoEndereco(par);
    QMutexLocker tranca(&trancaEnderecos_);
    return enderecos_.contains(endereco);
}

PortariaServico::Verificacao PortariaServico::verifica(const BancoServico::Relogio& relogio,
                                                       const QHostAddress& par) const
{
    const QString local = Local(relogio);
    if (!verificaEndereco_ || local.isEmpty())
        return {Verificacao::Aceito, local, {}};
    const QHostAddress endereco(local);
    if (!endereco.isNull()) {
        const bool aceito = endereco.isEqual(par, QHostAddress::TolerantConversion);
        return {aceito ? Verificacao::Aceito : Verificacao::Recusado, local, {}};
    }
    QMutexLocker tranca(&trancaResolucoes_);
    const auto it = resolucoes_.constFind(local);
    if (it == resolucoes_.cend() || it->validaAte <= relogioResolucoes_.elapsed())
        return {Verificacao::Resolver, local, local};
    if (it->enderecos.isEmpty())
        return {Verificacao::Recusado, local + QStringLiteral(" (nome não resolvido)"), {}};
    const bool aceito = std::any_of(it->enderecos.cbegin(), it->enderecos.cend(), [&](const QHostAddress& e) {
        return e.isEqual(par, QHostAddress::TolerantConversion);
    });
    return {aceito ? Verificacao::Aceito : Verificacao::Recusado,
            QStringLiteral("%1 (%2)").arg(local, Enderecos(it->enderecos)),
            {}};
}

void PortariaServico::resolvido(const QString& nome, const QList<QHostAddress>& enderecos)
{
    QMutexLocker tranca(&trancaResolucoes_);
    const qint64 validade = enderecos.isEmpty() ? FalhaResolucaoValidaMs : ResolucaoValidaMs;
    resolucoes_.insert(nome, {enderecos, relogioResolucoes_.elapsed() + validade});
    QMutexLocker trancaEnderecos(&trancaEnderecos_);
    for (const QHostAddress& endereco : enderecos)
        enderecos_.insert(TextoEndereco(endereco));
}

void PortariaServico::assume(const BancoServico::Relogio& relogio, TSockThread* sessao)
{
    const int idColetor = relogio.idColetor;
    QMutexLocker tranca(&tranca_);
    TSockThread* anterior = sessoes_.value(idColetor);
    sessoes_.insert(idColetor, sessao);
    // Posted while the lock is held: the older session cannot be deleted before it
    // has called libera, which waits for the lock.
    if (anterior && anterior != sessao) {
        avisa(QStringLiteral("sessao|%1|%2").arg(idColetor).arg(TextoEndereco(sessao->Par())),
              QStringLiteral("Relógio %1: nova conexão de %2 identificada; a anterior, de %3, é encerrada")
                  .arg(relogio.numeroREP, TextoEndereco(sessao->Par()), TextoEndereco(anterior->Par())),
              idColetor);
        QMetaObject::invokeMethod(
            anterior, [anterior] { anterior->encerraPorOutraSessao(); }, Qt::QueuedConnection);
    }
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
