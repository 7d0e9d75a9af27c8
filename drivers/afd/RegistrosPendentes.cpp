/*
 * Buffers received records and stores them from a second thread, so that the caller can go on
 * talking to the clock. The caller's side fills a list and hands it over whole; the thread takes
 * it, stores it unlocked and reports back by emptying the slot. The mutex guards the slot, its
 * timestamp, the failure and the end flag, and one condition variable signals both directions.
 */
#include "drivers/afd/RegistrosPendentes.h"

#include "core/db/ErroBanco.h"

#include <QSqlError>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// The storing thread: opens its clone of the connection, then stores one batch at a
// time until it is told to end.
class RegistrosPendentes::Gravador
{
public:
    Gravador(const QSqlDatabase& db, int idColetor, QString marcaEntrega)
        : origem_(db.connectionName()), idColetor_(idColetor), marcaEntrega_(std::move(marcaEntrega)),
          nome_(QStringLiteral("kyv-registros-pendentes-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)),
          motor_(MotorBanco::exige(Globais::TipoBanco)), thread_([this] { executa(); })
    {
    }

    ~Gravador()
    {
        {
            // Set under the mutex so that the thread cannot miss the signal between testing fim_
            // and going to sleep.
            std::lock_guard trava(mutex_);
            fim_ = true;
        }
        mudou_.notify_all();
        thread_.join();
    }

    // Waits for the batch in flight, then takes `lote` over; after a failure it is left.
    void envia(QList<RegistroAFD>& lote, const QDateTime& coletadoEm)
    {
        std::unique_lock trava(mutex_);
        esperaLivre(trava);
        lote_ = std::exchange(lote, {});
        coletadoEm_ = coletadoEm;
        trava.unlock();
        mudou_.notify_all();
    }

    // Waits for the batch in flight; throws its failure.
    void aguarda()
    {
        std::unique_lock trava(mutex_);
        esperaLivre(trava);
    }

private:
    void esperaLivre(std::unique_lock<std::mutex>& trava)
    {
        // An empty slot means the outcome is known: the thread sets erro_ before resetting lote_,
        // under the same lock.
        mudou_.wait(trava, [this] { return !lote_; });
        // Taking the failure out clears it, so it is thrown once and a later batch can still be
        // handed over.
        if (erro_)
            std::rethrow_exception(std::exchange(erro_, nullptr));
    }

    void executa()
    {
        {
            // A Qt SQL connection belongs to the thread that created it, so the clone is made
            // here, from the origin's name. The enclosing block destroys it and gravacao before
            // removeDatabase() below, which needs the connection out of use.
            QSqlDatabase db = QSqlDatabase::cloneDatabase(origem_, nome_);
            const bool aberto = db.open();
            const QSqlError erroAbertura = db.lastError();
            std::optional<GravaRegistrosAFD> gravacao;
            if (aberto) {
                gravacao.emplace(db, idColetor_, motor_);
                gravacao->marcaEntrega(marcaEntrega_);
            }
            std::unique_lock trava(mutex_);
            for (;;) {
                mudou_.wait(trava, [this] { return fim_ || lote_; });
                // A waiting batch wins over fim_: it is stored first, and the loop ends on the
                // next pass.
                if (!lote_)
                    break;
                // lote_ stays set during the store to mark the thread as busy; the work goes on
                // from this copy, unlocked.
                const QList<RegistroAFD> lote = *lote_;
                const QDateTime coletadoEm = coletadoEm_;
                trava.unlock();
                std::exception_ptr erro;
                try {
                    // A failed opening does not end the thread: each batch gets that error as its
                    // outcome, and the caller waiting for it is released.
                    if (!gravacao)
                        throw ErroBanco(QStringLiteral("Abrindo a conexão de gravação dos registros"), erroAbertura);
                    gravacao->grava(lote, coletadoEm);
                } catch (...) {
                    erro = std::current_exception();
                }
                trava.lock();
                // No unseen failure is overwritten, since esperaLivre() has thrown any earlier one
                // before a new batch gets in.
                erro_ = erro;
                lote_.reset();
                mudou_.notify_all();
            }
        }
        QSqlDatabase::removeDatabase(nome_);
    }

    const QString origem_;
    const int idColetor_;
    const QString marcaEntrega_;
    const QString nome_;
    const MotorBanco& motor_;
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::optional<QList<RegistroAFD>> lote_; // the batch handed over and not stored yet
    QDateTime coletadoEm_;
    std::exception_ptr erro_;
    bool fim_ = false;
    std::thread thread_; // last: starts once the rest is built
};

RegistrosPendentes::RegistrosPendentes(const QSqlDatabase& db, int idColetor, std::function<QDateTime()> agora,
                                       QString marcaEntrega)
    : db_(db), idColetor_(idColetor), agora_(std::move(agora)), marcaEntrega_(std::move(marcaEntrega))
{
}

RegistrosPendentes::~RegistrosPendentes() = default;

void RegistrosPendentes::recebe(const QList<RegistroAFD>& registros)
{
    registros_ += registros;
    // Batches are not split: 600 lines and then 600 more go over as one store of 1200.
    if (registros_.size() >= RegistrosPorGravacao)
        envia();
}

void RegistrosPendentes::grava()
{
    if (!registros_.isEmpty())
        envia();
    if (gravador_)
        gravador_->aguarda();
}

void RegistrosPendentes::envia()
{
    if (!gravador_)
        gravador_ = std::make_unique<Gravador>(db_, idColetor_, marcaEntrega_);
    // agora_ runs on the caller's thread, before any wait for the store in flight, so the stamp is
    // the time of the hand-over.
    gravador_->envia(registros_, agora_());
}
