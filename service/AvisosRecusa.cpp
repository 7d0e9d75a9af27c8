/*
 * Keeps repeated refusals from flooding the log. LimiteAvisos lets the first warning of a key
 * through, counts the repeats within a time window, and gathers keys beyond its table's capacity
 * into one shared total. AvisosRecusa holds a mutex while asking it and writes to the log after
 * releasing it. The shared total is flushed by a timer as well as by each new warning, so it comes
 * out even when refusals stop.
 */
#include "service/AvisosRecusa.h"

#include <QMutexLocker>
#include <QTime>

#include <algorithm>

// Nothing means hold back; a number means write, and says how many were held back before. With a
// 60000 ms window, calls at 0, 10000, 20000 and 61000 give 0, nothing, nothing and 2.
std::optional<int> LimiteAvisos::permite(const QString& chave, qint64 agoraMs, int relogio)
{
    auto it = estados_.find(chave);
    if (it == estados_.end()) {
        if (estados_.size() >= chaves_)
            limpa(agoraMs);
        if (estados_.size() < chaves_) {
            estados_.insert(chave, Estado{agoraMs, 0});
            // The result is not needed; the call records that this clock was just heard, in case
            // its next key finds the table full.
            if (relogio != 0)
                avisaRelogio(relogio, agoraMs);
            return 0;
        }
        // With a full table a clock still gets its own line once per window; 0 means no clock.
        if (relogio != 0 && avisaRelogio(relogio, agoraMs))
            return 0;
        if (!excedentes_) {
            // The first refusal over the limit is written itself, so the count starts at 0.
            excedentes_ = Excedentes{0, agoraMs};
            return 0;
        }
        ++excedentes_->retidos;
        return std::nullopt;
    }
    // Measured from the last written warning, so a steady stream still gives one line per window.
    if (agoraMs - it->passou < janelaMs_) {
        ++it->retidos;
        return std::nullopt;
    }
    const int retidos = it->retidos;
    *it = Estado{agoraMs, 0};
    if (relogio != 0)
        avisaRelogio(relogio, agoraMs);
    return retidos;
}

std::optional<LimiteAvisos::Excedentes> LimiteAvisos::excedentes(qint64 agoraMs)
{
    if (!excedentes_ || agoraMs - excedentes_->desdeMs < janelaMs_)
        return std::nullopt;
    const Excedentes devidos = *excedentes_;
    // Cleared even when nothing was held back, so the next overflow is written at once.
    excedentes_.reset();
    if (devidos.retidos == 0)
        return std::nullopt;
    return devidos;
}

void LimiteAvisos::limpa(qint64 agoraMs)
{
    if (agoraMs < limpezaMs_)
        return;
    qint64 maisAntigo = agoraMs;
    estados_.removeIf([&](const auto& e) {
        if (agoraMs - e.value().passou >= janelaMs_)
            return true;
        maisAntigo = std::min(maisAntigo, e.value().passou);
        return false;
    });
    // No entry can expire sooner, so a full table is not searched on every refusal: oldest 5000
    // plus 60000 gives 65000.
    limpezaMs_ = maisAntigo + janelaMs_;
}

bool LimiteAvisos::avisaRelogio(int relogio, qint64 agoraMs)
{
    const auto it = avisosRelogios_.find(relogio);
    if (it != avisosRelogios_.end() && agoraMs - it.value() < janelaMs_)
        return false;
    // One entry per registered clock at most; those whose window passed go now and then.
    if (it == avisosRelogios_.end() && avisosRelogios_.size() >= chaves_)
        avisosRelogios_.removeIf([&](const auto& e) { return agoraMs - e.value() >= janelaMs_; });
    avisosRelogios_.insert(relogio, agoraMs);
    return true;
}

AvisosRecusa::AvisosRecusa(const QString& pastaSistema, qint64 janelaMs)
    : log_(pastaSistema, true, false), limite_(janelaMs, ChavesDaJanela(janelaMs))
{
    relogio_.start();
    QObject::connect(&descarga_, &QTimer::timeout, [this] { descarrega(); });
    // Ten checks per window, at least 1 ms apart.
    descarga_.start(static_cast<int>(std::max<qint64>(janelaMs / 10, 1)));
}

int AvisosRecusa::ChavesDaJanela(qint64 janelaMs)
{
    // Capacity shrinks with the window, half the window giving half the keys, but stays between 1
    // and Chaves.
    return static_cast<int>(std::clamp<qint64>(Chaves * janelaMs / JanelaMs, 1, Chaves));
}

void AvisosRecusa::avisa(const QString& chave, const QString& mensagem, int relogio)
{
    // Comes first, so a total that is due is logged before the new warning.
    descarrega();
    std::optional<int> retidos;
    {
        QMutexLocker tranca(&tranca_);
        retidos = limite_.permite(chave, relogio_.elapsed(), relogio);
    }
    if (!retidos)
        return;
    log_.grava(QStringLiteral("RECUSA"), QString(),
               *retidos == 0
                   ? mensagem
                   : mensagem + QStringLiteral(" (e mais %1 desde o aviso anterior)").arg(*retidos));
}

void AvisosRecusa::descarrega()
{
    std::optional<LimiteAvisos::Excedentes> excedentes;
    qint64 agoraMs = 0;
    {
        QMutexLocker tranca(&tranca_);
        agoraMs = relogio_.elapsed();
        excedentes = limite_.excedentes(agoraMs);
    }
    if (!excedentes)
        return;
    // The stored start is not a time of day, so its age is taken from the current time: 90000 ms
    // before 10:00:00 is 09:58:30.
    const QTime desde = QTime::currentTime().addMSecs(-(agoraMs - excedentes->desdeMs));
    log_.grava(QStringLiteral("RECUSA"), QString(),
               QStringLiteral("Mais %1 recusas desde %2, não escritas: origens demais para um aviso de cada")
                   .arg(excedentes->retidos)
                   .arg(desde.toString(QStringLiteral("hh:mm:ss"))));
}
