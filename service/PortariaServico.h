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
// again, from where it may be served, while its session lives, waits while the live session is asked whether
// its clock still answers (a clock that lost its connection calls again before the service sees the old one
// drop; a stranger behind the clock's address calls while the clock answers): the one that answers keeps the
// session. Clocks are found by REP number or MAC
// in one copy of the registered clocks for all connections, read again once it is a
// minute old, or when a number is not in it and it is more than five seconds old. The
// addresses of that copy, and those its host names were last found at, are the clocks'
// addresses, whose peers the service keeps room for: one share for each address a row
// holds, and one for all the addresses of a name (fonteDoRelogio). The names are looked
// up by the service (nomes(), resolvido()) whenever the copy is read, and by a
// connection whose clock calls from an address not in the name's last answer, at most
// once every twelfth of a minute for each name; the last answer that found addresses
// holds until another one does.
class PortariaServico
{
public:
    // Refusals are written in `pastaSistema`, once per key every `janelaAvisosMs`; the
    // copy of the clocks and the answers for their names are a minute old after `minutoMs`.
    PortariaServico(bool verificaEndereco, const QString& pastaSistema,
                    qint64 janelaAvisosMs = AvisosRecusa::JanelaMs, qint64 minutoMs = 60000)
        : verificaEndereco_(verificaEndereco), minutoMs_(minutoMs), avisos_(pastaSistema, janelaAvisosMs),
          avisosMinuto_(pastaSistema, minutoMs)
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
    // Whose share a peer of `par` takes when it is a clock's address: the address, when a
    // row holds it; else the host name whose last answer holds it (the first in order,
    // when several do). Empty: no clock's address.
    QString fonteDoRelogio(const QHostAddress& par) const;
    // The clock a share of fonteDoRelogio is kept for, as the log names it ("relógio
    // 00014003750000101 em relogio.exemplo"), and its id (the first, when several rows
    // share it).
    struct Fonte
    {
        QString texto;
        int idColetor = 0;
    };
    Fonte relogioDaFonte(const QString& fonte) const;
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
    // Whether `relogio` may be served from `par`. An address not in the last answer for
    // the clock's name is looked up first (Resolver), unless the name was looked up (or a
    // lookup started) within a twelfth of a minute.
    Verificacao verifica(const BancoServico::Relogio& relogio, const QHostAddress& par);
    // The addresses `nome` was found at (none: not found). Found ones are the name's until
    // another lookup finds others; a lookup that finds none leaves them, and is not made
    // again for a sixth of a minute.
    void resolvido(const QString& nome, const QList<QHostAddress>& enderecos);

    // A refusal for the log (AvisosRecusa): once per `chave` in its window; `relogio` is
    // the id of the registered clock it names (0: none).
    void avisa(const QString& chave, const QString& mensagem, int relogio = 0)
    {
        avisos_.avisa(chave, mensagem, relogio);
    }
    // The same, once per `chave` a minute.
    void avisaPorMinuto(const QString& chave, const QString& mensagem)
    {
        avisosMinuto_.avisa(chave, mensagem);
    }

    enum class Posse
    {
        Assumida,  // `sessao` is the clock's live session
        EmDisputa, // the live one is asked (TSockThread::sonda); `sessao` waits for sondada
        Recusada,  // another new session waits already (logged)
    };
    // `sessao` becomes the live session of the clock when it has none (or is it).
    Posse assume(const BancoServico::Relogio& relogio, TSockThread* sessao);
    // The live session `ativa` of the clock tells whether its clock answered within the
    // deadline: the new session that waits is closed (TSockThread::encerraPorSessaoAtiva),
    // or becomes the live one (TSockThread::sessaoCedida) while `ativa` ends. Logged.
    void sondada(int idColetor, const TSockThread* ativa, bool respondeu);
    // `sessao` goes, live or waiting; a live one that goes cedes to the one waiting. Each
    // session calls it before it is deleted.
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
        qint64 proximaAposMs = 0;      // on relogioResolucoes_: no connection looks it up before
    };
    // Under trancaEnderecos_: `enderecos` are (or no longer are) where `nome` is.
    void conta(const QString& nome, const QList<QHostAddress>& enderecos, bool conta);

    bool verificaEndereco_;
    qint64 minutoMs_;
    AvisosRecusa avisos_;
    AvisosRecusa avisosMinuto_;
    QElapsedTimer relogioResolucoes_;
    QMutex trancaCadastro_;
    QElapsedTimer lidoHa_;
    QList<BancoServico::Relogio> relogios_;
    QHash<QString, int> porNumero_; // positions in relogios_
    QHash<QString, int> porMac_;
    mutable QMutex trancaEnderecos_;
    QSet<QString> numericos_;                  // the addresses the rows hold (TextoEndereco)
    QSet<QString> nomes_;                      // the host names they hold
    QHash<QString, Resolucao> resolucoes_;     // by name
    QHash<QString, QSet<QString>> resolvidos_; // the addresses of the names in nomes_, and the names of each
    QHash<QString, Fonte> fontes_;             // the clocks of each address and name the rows hold
    mutable QMutex tranca_;
    QHash<int, TSockThread*> sessoes_;
    struct Disputa
    {
        TSockThread* nova = nullptr;
        QString numeroREP;
    };
    QHash<int, Disputa> disputas_; // the new session waiting, by clock
    QHash<int, int> prazos_;
};
