/*
 * Runs a blocking host lookup on a small thread pool and hands its answer back through a future.
 * The pool task fills a shared promise; a watcher owned by `receptor` sees it finish, reads the
 * addresses and calls `resposta`. Deleting `receptor` deletes the watcher, so the answer is
 * dropped while the lookup runs on.
 */
#include "service/ResolvedorNomes.h"

#include <QFutureWatcher>
#include <QHostInfo>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace {
// Kept to the end of the process: a lookup that hangs does not hold its exit.
QThreadPool& Consultas()
{
    static QThreadPool* const consultas = [] {
        auto* pool = new QThreadPool;
        // At most eight lookups block at once; further ones wait in the pool's queue.
        pool->setMaxThreadCount(8);
        return pool;
    }();
    return *consultas;
}
} // namespace

void ConsultaNome(const QString& nome, QObject* receptor,
                  std::function<void(const QList<QHostAddress>&)> resposta)
{
    using Enderecos = QList<QHostAddress>;
    // Shared, so that the pool's task still holds the promise after this function returned.
    auto promessa = std::make_shared<QPromise<Enderecos>>();
    auto* observador = new QFutureWatcher<Enderecos>(receptor);
    QObject::connect(observador, &QFutureWatcherBase::finished, receptor,
                     [observador, resposta = std::move(resposta)] {
                         const QFuture<Enderecos> futuro = observador->future();
                         // A future can finish without a result, and result() must not be read
                         // then.
                         const Enderecos enderecos = futuro.resultCount() > 0 ? futuro.result() : Enderecos();
                         observador->deleteLater();
                         resposta(enderecos);
                     });
    promessa->start();
    observador->setFuture(promessa->future());
    Consultas().start([promessa, nome] {
        const QHostInfo info = QHostInfo::fromName(nome);
        promessa->addResult(info.error() == QHostInfo::NoError ? info.addresses() : Enderecos());
        promessa->finish();
    });
}
