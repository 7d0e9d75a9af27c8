#include "service/PortariaServico.h"

#include "service/TSockThread.h"

#include <QMetaObject>
#include <QMutexLocker>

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
