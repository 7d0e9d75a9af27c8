#pragma once

#include "service/AvisosRecusa.h"
#include "service/BancoServico.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QSet>
#include <QString>

#include <optional>

class TSockThread;

// Who the service serves, shared by every worker thread: a clock only from the address
// its tbcoletor.ip holds, or that the host name there resolves to (its url's, for a
// clock with ipdinamico "S"), unless the field is empty or the check is off; and one
// live session per clock. Its refusals go to the log whatever the debug setting. A clock that identifies
// again, from where it may be served, is the one that counts: the older session is closed (a clock that lost
// its connection calls again before the service sees the old one drop). Clocks are found by REP number or MAC
// in one copy of the registered clocks for all connections, read again once it is a
// minute old, or when a number is not in it and it is more than five seconds old. The
// addresses of that copy (and those its host names were found at) are the clocks'
// addresses, whose peers the service keeps room for.
class PortariaServico
{
public:
    // Refusals are written in `pastaSistema`, once per key every `janelaAvisosMs`.
    PortariaServico(bool verificaEndereco, const QString& pastaSistema,
                    qint64 janelaAvisosMs = AvisosRecusa::JanelaMs)
        : verificaEndereco_(verificaEndereco), avisos_(pastaSistema, janelaAvisosMs)
    {
        relogioResolucoes_.start();
    }

    // The registered clock of a REP number (its first 17 characters) or of a MAC; reads
    // the clocks through `banco` when due (throws ErroBanco when that fails).
    std::optional<BancoServico::Relogio> relogioPorNumero(BancoServico& banco, const QString& numeroREP);
    std::optional<BancoServico::Relogio> relogioPorMac(BancoServico& banco, const QString& mac);

    // Reads the registered clocks through `banco` when the copy is a minute old or none was
    // read (throws ErroBanco when that fails).
    void atualiza(BancoServico& banco);
    // `par` is an address some clock's row holds, or that its host name was found at.
    bool doRelogio(const QHostAddress& par) const;

    struct Verificacao
    {
        enum Resultado
        {
            Aceito,
            Recusado,
            Resolver // `nome` is to be looked up first (then resolvido)
        } resultado = Aceito;
        QString cadastrado; // where the clock is, as the log tells it
        QString nome;
    };
    // Whether `relogio` may be served from `par`.
    Verificacao verifica(const BancoServico::Relogio& relogio, const QHostAddress& par) const;
    // The addresses `nome` was found at (none: not found), kept a minute (not found: ten
    // seconds).
    void resolvido(const QString& nome, const QList<QHostAddress>& enderecos);

    // A refusal for the log (AvisosRecusa): once per `chave` in its window; `relogio` is
    // the id of the registered clock it names (0: none).
    void avisa(const QString& chave, const QString& mensagem, int relogio = 0)
    {
        avisos_.avisa(chave, mensagem, relogio);
    }

    // `sessao` becomes the live session of the clock; an older one is closed on its own
    // thread. Each session calls libera before it is deleted.
    void assume(const BancoServico::Relogio& relogio, TSockThread* sessao);
    void libera(int idColetor, const TSockThread* sessao);
    int sessoes() const;

private:
    std::optional<BancoServico::Relogio> busca(BancoServico& banco, const QHash<QString, int>& indice,
                                               const QString& chave);
    // Under trancaCadastro_.
    void le(BancoServico& banco);

    struct Resolucao
    {
        QList<QHostAddress> enderecos;
        qint64 validaAte = 0; // on relogioResolucoes_
    };

    bool verificaEndereco_;
    AvisosRecusa avisos_;
    mutable QMutex trancaResolucoes_;
    QElapsedTimer relogioResolucoes_;
    QHash<QString, Resolucao> resolucoes_;
    QMutex trancaCadastro_;
    QElapsedTimer lidoHa_;
    QList<BancoServico::Relogio> relogios_;
    QHash<QString, int> porNumero_; // positions in relogios_
    QHash<QString, int> porMac_;
    mutable QMutex trancaEnderecos_;
    QSet<QString> enderecos_; // the clocks' addresses (TextoEndereco)
    mutable QMutex tranca_;
    QHash<int, TSockThread*> sessoes_;
};
