#pragma once

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QString>

class TSockThread;

// Who the service serves, shared by every worker thread: a clock only from the address
// its tbcoletor.ip holds (when it holds one and the check is on), and one live session
// per clock. A clock that identifies again, from where it may be served, is the one
// that counts: the older session is closed (a clock that lost its connection calls
// again before the service sees the old one drop).
class PortariaServico
{
public:
    explicit PortariaServico(bool verificaEndereco) : verificaEndereco_(verificaEndereco) {}

    // True when a clock registered at `ipCadastrado` may be served from `par`: the check
    // is off, or the field holds no address (empty, or a host name), or it is `par`.
    bool enderecoAceito(const QString& ipCadastrado, const QHostAddress& par) const;

    // `sessao` becomes the live session of the clock; an older one is closed on its own
    // thread. Each session calls libera before it is deleted.
    void assume(int idColetor, TSockThread* sessao);
    void libera(int idColetor, const TSockThread* sessao);
    int sessoes() const;

private:
    bool verificaEndereco_;
    mutable QMutex tranca_;
    QHash<int, TSockThread*> sessoes_;
};
