/*
 * Decides which clock a connection belongs to, whether its address is acceptable and which session
 * holds the clock. le rebuilds the copy of the registered clocks and, from it, the tables of
 * addresses and names that verifica and fonteDoRelogio read; resolvido feeds those tables with
 * lookup answers. Sessions go through assume, then sondada if the clock is disputed, and finally
 * libera. Three locks separate the work: trancaCadastro_ for the copy, trancaEnderecos_ for
 * addresses and names, tranca_ for sessions. le takes the second while its caller holds the first,
 * so the opposite order would risk a deadlock.
 */
#include "service/PortariaServico.h"

#include "service/CotaEnderecos.h"
#include "service/TSockThread.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

namespace {
// Limits how often numbers missing from the copy can cause a database read: however many arrive,
// at most one read every five seconds.
constexpr qint64 RecargaMinimaMs = 5000;
// A connection looks a name up again a twelfth of a minute after the last lookup; after
// one that found nothing, a sixth.
constexpr qint64 FracaoResolucao = 12;
constexpr qint64 FracaoFalhaResolucao = 6;
// The REP numbers a log line names for one address or name.
constexpr int NumerosNaFonte = 3;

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
    // Held during the database read too, so threads that arrive meanwhile wait and then use the
    // fresh copy instead of each reading again. indice refers to a member hash that le refills, so
    // the search below sees the new rows.
    QMutexLocker tranca(&trancaCadastro_);
    const bool velho = !lidoHa_.isValid() || lidoHa_.hasExpired(minutoMs_);
    if (velho || (!indice.contains(chave) && lidoHa_.hasExpired(std::min(RecargaMinimaMs, minutoMs_))))
        le(banco);
    const auto it = indice.constFind(chave);
    if (it == indice.cend())
        return std::nullopt;
    // Returned by value, because the next le replaces relogios_.
    return relogios_.at(it.value());
}

void PortariaServico::atualiza(BancoServico& banco)
{
    QMutexLocker tranca(&trancaCadastro_);
    if (!lidoHa_.isValid() || lidoHa_.hasExpired(minutoMs_))
        le(banco);
}

void PortariaServico::le(BancoServico& banco)
{
    // This comes first because it may throw: the old copy and its indexes then stay whole, and
    // lidoHa_ is not restarted, so the next call tries again.
    relogios_ = banco.relogiosCadastrados();
    porNumero_.clear();
    porMac_.clear();
    QSet<QString> numericos;
    QSet<QString> nomes;
    QHash<QString, QStringList> numeros; // REP numbers by address or name
    QHash<QString, Fonte> fontes;
    for (int i = 0; i < relogios_.size(); ++i) {
        const BancoServico::Relogio& relogio = relogios_[i];
        // With duplicate numbers the first row wins; the same holds for MACs.
        if (!porNumero_.contains(relogio.numeroREP))
            porNumero_.insert(relogio.numeroREP, i);
        if (!relogio.mac.isEmpty() && !porMac_.contains(relogio.mac))
            porMac_.insert(relogio.mac, i);
        const QString local = Local(relogio);
        if (local.isEmpty())
            continue;
        const QHostAddress endereco(local);
        // Addresses are stored in the form TextoEndereco gives, the same one fonteDoRelogio uses
        // for the peer, so that plain text comparison matches them.
        const QString fonte = endereco.isNull() ? local : TextoEndereco(endereco);
        if (endereco.isNull())
            nomes.insert(fonte);
        else
            numericos.insert(fonte);
        QStringList& daFonte = numeros[fonte];
        if (daFonte.isEmpty())
            fontes.insert(fonte, Fonte{{}, relogio.idColetor});
        daFonte << relogio.numeroREP;
    }
    for (auto it = numeros.cbegin(); it != numeros.cend(); ++it) {
        const QStringList& lista = it.value();
        // Five clocks at one place give three numbers followed by " e mais 2".
        QString texto = lista.mid(0, NumerosNaFonte).join(QStringLiteral(", "));
        if (lista.size() > NumerosNaFonte)
            texto += QStringLiteral(" e mais %1").arg(lista.size() - NumerosNaFonte);
        fontes[it.key()].texto =
            (lista.size() == 1 ? QStringLiteral("relógio %1 em %2") : QStringLiteral("relógios %1 em %2"))
                .arg(texto, it.key());
    }
    lidoHa_.start();
    // Taken only now, with the new tables ready, so address checks do not wait for the database.
    QMutexLocker tranca(&trancaEnderecos_);
    numericos_ = std::move(numericos);
    fontes_ = std::move(fontes);
    // The names no row holds any more give their addresses back; those that came back count again.
    for (const QString& nome : std::as_const(nomes_))
        if (!nomes.contains(nome))
            conta(nome, resolucoes_.value(nome).enderecos, false);
    // A name can be new here and already have addresses, because resolvido stores an answer even
    // for a name outside nomes_.
    for (const QString& nome : std::as_const(nomes))
        if (!nomes_.contains(nome))
            conta(nome, resolucoes_.value(nome).enderecos, true);
    // Replaced only after both loops have compared the old set with the new. The answers are
    // erased last, since the first loop needs them to know which addresses to give back.
    nomes_ = std::move(nomes);
    // An answer for a name no row holds is of no use.
    for (auto it = resolucoes_.begin(); it != resolucoes_.end();)
        it = nomes_.contains(it.key()) ? std::next(it) : resolucoes_.erase(it);
}

void PortariaServico::conta(const QString& nome, const QList<QHostAddress>& enderecos, bool conta)
{
    for (const QHostAddress& endereco : enderecos) {
        const QString texto = TextoEndereco(endereco);
        if (conta) {
            resolvidos_[texto].insert(nome);
            continue;
        }
        const auto it = resolvidos_.find(texto);
        // The comma removes the name first and then tests the set, so an address leaves the table
        // with its last name. Another name at the same address keeps it there.
        if (it != resolvidos_.end() && (it->remove(nome), it->isEmpty()))
            resolvidos_.erase(it);
    }
}

QString PortariaServico::fonteDoRelogio(const QHostAddress& par) const
{
    const QString endereco = TextoEndereco(par);
    QMutexLocker tranca(&trancaEnderecos_);
    if (numericos_.contains(endereco))
        return endereco;
    const auto it = resolvidos_.constFind(endereco);
    if (it == resolvidos_.cend() || it->isEmpty())
        return {};
    // A QSet has no stable order; taking the smallest name charges the same share on every call
    // while the names stay the same.
    return *std::min_element(it->cbegin(), it->cend());
}

PortariaServico::Fonte PortariaServico::relogioDaFonte(const QString& fonte) const
{
    QMutexLocker tranca(&trancaEnderecos_);
    // A source that the last read no longer holds is described by its own text, with id 0.
    return fontes_.value(fonte, Fonte{fonte, 0});
}

QStringList PortariaServico::nomes() const
{
    QMutexLocker tranca(&trancaEnderecos_);
    return QStringList(nomes_.cbegin(), nomes_.cend());
}

PortariaServico::Verificacao PortariaServico::verifica(const BancoServico::Relogio& relogio,
                                                       const QHostAddress& par)
{
    const QString local = Local(relogio);
    if (!verificaEndereco_ || local.isEmpty())
        return {Verificacao::Aceito, local, {}};
    const QHostAddress endereco(local);
    if (!endereco.isNull()) {
        // The tolerant comparison accepts an IPv4 peer that a dual-stack socket reports as an
        // IPv4-mapped IPv6 address.
        const bool aceito = endereco.isEqual(par, QHostAddress::TolerantConversion);
        return {aceito ? Verificacao::Aceito : Verificacao::Recusado, local, {}};
    }
    QMutexLocker tranca(&trancaEnderecos_);
    const auto it = resolucoes_.find(local);
    const bool aceito = it != resolucoes_.end() &&
                        std::any_of(it->enderecos.cbegin(), it->enderecos.cend(), [&](const QHostAddress& e) {
                            return e.isEqual(par, QHostAddress::TolerantConversion);
                        });
    if (aceito)
        return {Verificacao::Aceito, local, {}};
    // Another address: the name may have moved. Looked up first, by one connection at a
    // time; refused on an answer that came (or a lookup that started) a while ago.
    const qint64 agora = relogioResolucoes_.elapsed();
    if (it == resolucoes_.end() || it->proximaAposMs <= agora) {
        // Stamped before the lookup starts, so other connections do not start one as well. With a
        // minute of 60000 ms, a mismatch at 20000 sets 25000: another at 22000 is judged on the
        // stored answer, one at 25000 looks the name up again. For a new name this also creates
        // the entry, with no addresses yet.
        resolucoes_[local].proximaAposMs = agora + minutoMs_ / FracaoResolucao;
        return {Verificacao::Resolver, local, local};
    }
    if (it->enderecos.isEmpty())
        return {Verificacao::Recusado, local + QStringLiteral(" (nome não resolvido)"), {}};
    return {Verificacao::Recusado, QStringLiteral("%1 (%2)").arg(local, Enderecos(it->enderecos)), {}};
}

void PortariaServico::resolvido(const QString& nome, const QList<QHostAddress>& enderecos)
{
    QMutexLocker tranca(&trancaEnderecos_);
    Resolucao& resolucao = resolucoes_[nome];
    if (enderecos.isEmpty()) {
        // The earlier addresses stay valid, so a passing DNS failure does not shut out a clock;
        // the next try waits 10000 ms for a minute of 60000.
        resolucao.proximaAposMs = relogioResolucoes_.elapsed() + minutoMs_ / FracaoFalhaResolucao;
        return;
    }
    if (nomes_.contains(nome)) {
        // The old addresses must go before the new ones are added: in the other order, an address
        // present in both answers would end up removed.
        conta(nome, resolucao.enderecos, false);
        conta(nome, enderecos, true);
    }
    resolucao.enderecos = enderecos;
    resolucao.proximaAposMs = relogioResolucoes_.elapsed() + minutoMs_ / FracaoResolucao;
}

PortariaServico::Posse PortariaServico::assume(const BancoServico::Relogio& relogio, TSockThread* sessao)
{
    const int idColetor = relogio.idColetor;
    QMutexLocker tranca(&tranca_);
    TSockThread* ativa = sessoes_.value(idColetor);
    if (!ativa || ativa == sessao) {
        sessoes_.insert(idColetor, sessao);
        return Posse::Assumida;
    }
    // Only one new session may wait for each clock, so the live one is asked once for each
    // dispute.
    if (const auto disputa = disputas_.constFind(idColetor); disputa != disputas_.cend()) {
        avisa(QStringLiteral("sessao|%1|%2").arg(idColetor).arg(TextoEndereco(sessao->Par())),
              QStringLiteral("Relógio %1: nova conexão de %2 recusada; outra, de %3, aguarda a resposta da "
                             "sessão ativa")
                  .arg(relogio.numeroREP, TextoEndereco(sessao->Par()), TextoEndereco(disputa->nova->Par())),
              idColetor);
        return Posse::Recusada;
    }
    // The number is kept here because sondada receives only the id and needs it for its log lines.
    disputas_.insert(idColetor, Disputa{sessao, relogio.numeroREP});
    // Posted while the lock is held: the live session cannot be deleted before it has
    // called libera, which waits for the lock.
    QMetaObject::invokeMethod(
        ativa, [ativa] { ativa->sonda(); }, Qt::QueuedConnection);
    return Posse::EmDisputa;
}

void PortariaServico::sondada(int idColetor, const TSockThread* ativa, bool respondeu)
{
    QMutexLocker tranca(&tranca_);
    // The answer may come late, after the live session left or the waiting one gave up; libera has
    // then settled the matter already.
    if (sessoes_.value(idColetor) != ativa || !disputas_.contains(idColetor))
        return;
    const Disputa disputa = disputas_.take(idColetor);
    TSockThread* nova = disputa.nova;
    const QString deNova = TextoEndereco(nova->Par());
    if (respondeu) {
        avisa(QStringLiteral("sessao|%1|%2").arg(idColetor).arg(deNova),
              QStringLiteral("Relógio %1: nova conexão de %2 recusada; a sessão ativa, de %3, responde")
                  .arg(disputa.numeroREP, deNova, TextoEndereco(ativa->Par())),
              idColetor);
        // Queued, so the call runs in the thread of nova and after this lock is released if that
        // is the current thread. nova still exists here, as it must pass through libera, and so
        // this lock, before it is deleted.
        QMetaObject::invokeMethod(
            nova, [nova] { nova->encerraPorSessaoAtiva(); }, Qt::QueuedConnection);
        return;
    }
    avisa(QStringLiteral("sessao|%1|%2").arg(idColetor).arg(deNova),
          QStringLiteral("Relógio %1: nova conexão de %2 identificada; a anterior, de %3, não respondeu e é "
                         "encerrada")
              .arg(disputa.numeroREP, deNova, TextoEndereco(ativa->Par())),
          idColetor);
    // The entry changes hands at once. When the old session later calls libera, its pointer no
    // longer matches and the new owner is left in place.
    sessoes_.insert(idColetor, nova);
    QMetaObject::invokeMethod(
        nova, [nova] { nova->sessaoCedida(); }, Qt::QueuedConnection);
}

void PortariaServico::libera(int idColetor, const TSockThread* sessao)
{
    QMutexLocker tranca(&tranca_);
    const auto disputa = disputas_.constFind(idColetor);
    // A waiting session that goes only withdraws its claim; the live one keeps the clock.
    if (disputa != disputas_.cend() && disputa->nova == sessao) {
        disputas_.erase(disputa);
        return;
    }
    const auto it = sessoes_.constFind(idColetor);
    if (it == sessoes_.cend() || it.value() != sessao)
        return;
    sessoes_.erase(it);
    // The waiting session inherits the clock without an answer to the probe, since nobody is left
    // to give one.
    if (disputa != disputas_.cend()) {
        TSockThread* nova = disputas_.take(idColetor).nova;
        sessoes_.insert(idColetor, nova);
        QMetaObject::invokeMethod(
            nova, [nova] { nova->sessaoCedida(); }, Qt::QueuedConnection);
    }
}

int PortariaServico::sessoes() const
{
    QMutexLocker tranca(&tranca_);
    // Sessions still waiting in a dispute are not counted.
    return static_cast<int>(sessoes_.size());
}
