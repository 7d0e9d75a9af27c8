#pragma once

#include "service/AvisosRecusa.h"
#include "service/BancoServico.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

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
// addresses of that copy, and those its host names were last found at, are the clocks'
// addresses, whose peers the service keeps room for. The names are looked up by the
// service (nomes(), resolvido()) whenever the copy is read, and by a connection when its
// clock's answer is a minute old; the last answer that found addresses holds until
// another one does.
class PortariaServico
{
public:
    // Refusals are written in `pastaSistema`, once per key every `janelaAvisosMs`; the
    // copy of the clocks and the answers for their names are a minute old after `minutoMs`.
    PortariaServico(bool verificaEndereco, const QString& pastaSistema,
                    qint64 janelaAvisosMs = AvisosRecusa::JanelaMs, qint64 minutoMs = 60000)
        : verificaEndereco_(verificaEndereco), minutoMs_(minutoMs), avisos_(pastaSistema, janelaAvisosMs)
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
    // `par` is an address some clock's row holds, or that its host name was last found at.
    bool doRelogio(const QHostAddress& par) const;
    // The host names the rows of the copy hold where their clocks are.
    QStringList nomes() const;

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
    // The addresses `nome` was found at (none: not found). Found ones are the name's until
    // another lookup finds others, looked up again by a connection after a minute; a
    // lookup that finds none leaves them, and is not made again for ten seconds.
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

    // The reply deadline a clock's requests came to (doubled after a resend, for a slow
    // clock), kept while the service runs, whatever connection the clock calls on; 0: none.
    int prazoResposta(int idColetor) const
    {
        QMutexLocker trava(&tranca_);
        return prazos_.value(idColetor);
    }
    void lembraPrazoResposta(int idColetor, int ms)
    {
        QMutexLocker trava(&tranca_);
        prazos_.insert(idColetor, ms);
    }

private:
    std::optional<BancoServico::Relogio> busca(BancoServico& banco, const QHash<QString, int>& indice,
                                               const QString& chave);
    // Under trancaCadastro_.
    void le(BancoServico& banco);

    struct Resolucao
    {
        QList<QHostAddress> enderecos; // the last ones found
        qint64 validaAte = 0;          // on relogioResolucoes_: looked up again after
    };
    // Under trancaEnderecos_: `enderecos` count (or no longer count) as the clocks'.
    void conta(const QList<QHostAddress>& enderecos, int quanto);

    bool verificaEndereco_;
    qint64 minutoMs_;
    AvisosRecusa avisos_;
    QElapsedTimer relogioResolucoes_;
    QMutex trancaCadastro_;
    QElapsedTimer lidoHa_;
    QList<BancoServico::Relogio> relogios_;
    QHash<QString, int> porNumero_; // positions in relogios_
    QHash<QString, int> porMac_;
    mutable QMutex trancaEnderecos_;
    QSet<QString> numericos_;              // the addresses the rows hold (TextoEndereco)
    QSet<QString> nomes_;                  // the host names they hold
    QHash<QString, Resolucao> resolucoes_; // by name
    QHash<QString, int> resolvidos_;       // the addresses of the names in nomes_, and how many give each
    mutable QMutex tranca_;
    QHash<int, TSockThread*> sessoes_;
    QHash<int, int> prazos_;
};
