#pragma once

#include "service/BancoServico.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QString>

#include <optional>

class TSockThread;

// Who the service serves, shared by every worker thread: a clock only from the address
// its tbcoletor.ip holds (when it holds one and the check is on), and one live session
// per clock. A clock that identifies again, from where it may be served, is the one
// that counts: the older session is closed (a clock that lost its connection calls
// again before the service sees the old one drop). Clocks are found by REP number or MAC
// in one copy of the registered clocks for all connections, read again once it is a
// minute old, or when a number is not in it and it is more than five seconds old.
class PortariaServico
{
public:
    explicit PortariaServico(bool verificaEndereco) : verificaEndereco_(verificaEndereco) {}

    // The registered clock of a REP number (its first 17 characters) or of a MAC; reads
    // the clocks through `banco` when due (throws ErroBanco when that fails).
    std::optional<BancoServico::Relogio> relogioPorNumero(BancoServico& banco, const QString& numeroREP);
    std::optional<BancoServico::Relogio> relogioPorMac(BancoServico& banco, const QString& mac);

    // True when a clock registered at `ipCadastrado` may be served from `par`: the check
    // is off, or the field holds no address (empty, or a host name), or it is `par`.
    bool enderecoAceito(const QString& ipCadastrado, const QHostAddress& par) const;

    // `sessao` becomes the live session of the clock; an older one is closed on its own
    // thread. Each session calls libera before it is deleted.
    void assume(int idColetor, TSockThread* sessao);
    void libera(int idColetor, const TSockThread* sessao);
    int sessoes() const;

private:
    std::optional<BancoServico::Relogio> busca(BancoServico& banco, const QHash<QString, int>& indice,
                                               const QString& chave);

    bool verificaEndereco_;
    QMutex trancaCadastro_;
    QElapsedTimer lidoHa_;
    QList<BancoServico::Relogio> relogios_;
    QHash<QString, int> porNumero_; // positions in relogios_
    QHash<QString, int> porMac_;
    mutable QMutex tranca_;
    QHash<int, TSockThread*> sessoes_;
};
