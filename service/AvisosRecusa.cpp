#include "service/AvisosRecusa.h"

#include <QMutexLocker>

std::optional<int> LimiteAvisos::permite(const QString& chave, qint64 agoraMs)
{
    auto it = estados_.find(chave);
    if (it == estados_.end()) {
        if (estados_.size() >= chaves_)
            estados_.removeIf([&](const auto& e) { return agoraMs - e.value().passou >= janelaMs_; });
        // The key of the events beyond the keys kept: one more.
        static const QString Excedente = QStringLiteral("*");
        const QString& guardada = estados_.size() >= chaves_ ? Excedente : chave;
        it = estados_.find(guardada);
        if (it == estados_.end()) {
            estados_.insert(guardada, Estado{agoraMs, 0});
            return 0;
        }
    }
    if (agoraMs - it->passou < janelaMs_) {
        ++it->retidos;
        return std::nullopt;
    }
    const int retidos = it->retidos;
    *it = Estado{agoraMs, 0};
    return retidos;
}

AvisosRecusa::AvisosRecusa(const QString& pastaSistema) : log_(pastaSistema, true, false)
{
    relogio_.start();
}

void AvisosRecusa::avisa(const QString& chave, const QString& mensagem)
{
    std::optional<int> retidos;
    {
        QMutexLocker tranca(&tranca_);
        retidos = limite_.permite(chave, relogio_.elapsed());
    }
    if (!retidos)
        return;
    log_.grava(QStringLiteral("RECUSA"), QString(),
               *retidos == 0
                   ? mensagem
                   : mensagem + QStringLiteral(" (e mais %1 desde o aviso anterior)").arg(*retidos));
}
