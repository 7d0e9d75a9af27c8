/*
 * Runs a thread's Qt event loop on epoll: processEvents delivers posted events, waits for sockets
 * no longer than the nearest timer allows, activates the ready notifiers and then fires the timers
 * that are due. descritores_ keeps, for each descriptor, its notifiers and the events epoll was
 * last given; changes to a descriptor already watched are gathered and applied just before the
 * wait. Timers live in temporizadores_ by id and in agenda_ by deadline, and both must change
 * together. An eventfd inside the epoll set lets wakeUp end a wait.
 */
#include "service/DespachanteEpoll.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned Leitura = EPOLLIN;
constexpr unsigned Escrita = EPOLLOUT;
constexpr unsigned Excecao = EPOLLPRI;
constexpr qint64 NsPorMs = 1000000;

// Whole milliseconds from now until `ns` later, rounded up.
qint64 MsAte(qint64 ns)
{
    // Rounding up keeps the wait from ending just before the deadline, which would make the loop
    // spin: 1500000 ns gives 2 ms, and 1 ns gives 1 ms.
    return ns <= 0 ? 0 : (ns + NsPorMs - 1) / NsPorMs;
}

void Ativa(QSocketNotifier* notificador)
{
    QEvent evento(QEvent::SockAct);
    QCoreApplication::sendEvent(notificador, &evento);
}

} // namespace

DespachanteEpoll::DespachanteEpoll(QObject* parent)
    : QAbstractEventDispatcher(parent), epoll_(epoll_create1(EPOLL_CLOEXEC)),
      acorda_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (epoll_ < 0 || acorda_ < 0)
        throw std::runtime_error("epoll");
    epoll_event e{};
    // Without EPOLLET the watch is level-triggered: whatever is not handled in one round is
    // reported again in the next.
    e.events = EPOLLIN;
    e.data.fd = acorda_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, acorda_, &e);
    relogio_.start();
}

DespachanteEpoll::~DespachanteEpoll()
{
    ::close(acorda_);
    ::close(epoll_);
}

unsigned DespachanteEpoll::Descritor::desejados() const
{
    return (leitura ? Leitura : 0) | (escrita ? Escrita : 0) | (excecao ? Excecao : 0);
}

void DespachanteEpoll::atualiza(int fd)
{
    const auto it = descritores_.find(fd);
    if (it == descritores_.end())
        return;
    Descritor& d = it.value();
    const unsigned desejados = d.desejados();
    // A change from one non-empty set to another can wait until the next epoll_wait. A write
    // notifier switched on and off in between ends with the same set and costs no system call. The
    // first watch and the last removal are applied at once: after the removal the descriptor may
    // be closed and its number reused.
    if (d.eventos != 0 && desejados != 0) {
        if (!d.pendente) {
            d.pendente = true;
            pendentes_.push_back(fd);
        }
        return;
    }
    aplica(fd, d);
    // Erased only after aplica, which still uses the entry through the reference `d`. The number
    // may stay in pendentes_; aplicaPendentes copes with that.
    if (desejados == 0)
        descritores_.erase(it);
}

void DespachanteEpoll::aplica(int fd, Descritor& d)
{
    d.pendente = false;
    const unsigned desejados = d.desejados();
    if (desejados == d.eventos)
        return;
    epoll_event e{};
    e.events = desejados;
    e.data.fd = fd;
    if (desejados == 0)
        epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, &e);
    else
        epoll_ctl(epoll_, d.eventos == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &e);
    d.eventos = desejados;
}

void DespachanteEpoll::aplicaPendentes()
{
    for (const int fd : pendentes_) {
        // A descriptor that stopped being watched since has left; one reused since is
        // watched already, and its entry is compared as any other.
        const auto it = descritores_.find(fd);
        if (it == descritores_.end() || !it->pendente)
            continue;
        aplica(fd, it.value());
    }
    pendentes_.clear();
}

void DespachanteEpoll::registerSocketNotifier(QSocketNotifier* notifier)
{
    const int fd = static_cast<int>(notifier->socket());
    // The entry is created on first use with no events. It has one slot for each type, so a second
    // notifier of the same type takes the place of the first.
    Descritor& d = descritores_[fd];
    switch (notifier->type()) {
    case QSocketNotifier::Read:
        d.leitura = notifier;
        break;
    case QSocketNotifier::Write:
        d.escrita = notifier;
        break;
    case QSocketNotifier::Exception:
        d.excecao = notifier;
        break;
    }
    atualiza(fd);
}

void DespachanteEpoll::unregisterSocketNotifier(QSocketNotifier* notifier)
{
    const int fd = static_cast<int>(notifier->socket());
    const auto it = descritores_.find(fd);
    if (it == descritores_.end())
        return;
    for (QSocketNotifier** n : {&it->leitura, &it->escrita, &it->excecao})
        if (*n == notifier)
            *n = nullptr;
    atualiza(fd);
}

void DespachanteEpoll::agenda(int id, Temporizador& t, qint64 prazo)
{
    // The iterator kept in the timer lets it leave the agenda without a search, even when others
    // share its deadline.
    t.naAgenda = agenda_.emplace(prazo, id);
}

void DespachanteEpoll::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object)
{
    // An id registered again must first lose its old agenda entry, which would otherwise stay
    // behind with no timer pointing to it.
    unregisterTimer(timerId);
    Temporizador& t = temporizadores_[timerId];
    t.intervalo = std::max<qint64>(interval, 0);
    t.tipo = timerType;
    t.objeto = object;
    agenda(timerId, t, agora() + t.intervalo * NsPorMs);
}

bool DespachanteEpoll::unregisterTimer(int timerId)
{
    const auto it = temporizadores_.find(timerId);
    if (it == temporizadores_.end())
        return false;
    agenda_.erase(it->second.naAgenda);
    temporizadores_.erase(it);
    return true;
}

bool DespachanteEpoll::unregisterTimers(QObject* object)
{
    bool algum = false;
    for (auto it = temporizadores_.begin(); it != temporizadores_.end();) {
        if (it->second.objeto == object) {
            agenda_.erase(it->second.naAgenda);
            it = temporizadores_.erase(it);
            algum = true;
        } else {
            ++it;
        }
    }
    return algum;
}

QList<QAbstractEventDispatcher::TimerInfo> DespachanteEpoll::registeredTimers(QObject* object) const
{
    QList<TimerInfo> lista;
    for (const auto& [id, t] : temporizadores_)
        if (t.objeto == object)
            lista.append(TimerInfo(id, static_cast<int>(t.intervalo), t.tipo));
    return lista;
}

int DespachanteEpoll::remainingTime(int timerId)
{
    const auto it = temporizadores_.find(timerId);
    if (it == temporizadores_.end())
        return -1;
    // An overdue timer gives 0, while an unknown id gives -1.
    return static_cast<int>(MsAte(it->second.naAgenda->first - agora()));
}

void DespachanteEpoll::wakeUp()
{
    const eventfd_t um = 1;
    // The write makes the eventfd readable, which ends an epoll_wait in progress or makes the next
    // one return at once. Several writes before a read add up and are cleared together.
    [[maybe_unused]] const auto n = ::write(acorda_, &um, sizeof um);
}

void DespachanteEpoll::interrupt()
{
    // The flag goes up before the wake-up, so the loop finds it set when the wait ends.
    interrompido_ = true;
    wakeUp();
}

bool DespachanteEpoll::ativaSockets(int espera)
{
    aplicaPendentes();
    // At most 256 descriptors are taken in a round; others that are ready are reported by the next
    // wait. When epoll_wait fails, n is negative and the loop below does not run.
    std::array<epoll_event, 256> prontos{};
    const int n = epoll_wait(epoll_, prontos.data(), static_cast<int>(prontos.size()), espera);
    bool algum = false;
    // After interrupt() the loop returns at once: the sockets still ready stay so.
    for (int i = 0; i < n && !interrompido_; ++i) {
        const int fd = prontos[i].data.fd;
        const unsigned ev = prontos[i].events;
        if (fd == acorda_) {
            eventfd_t valor = 0;
            // Reading resets the counter to zero; left unread, it would make each later wait
            // return at once.
            [[maybe_unused]] const auto lido = ::read(acorda_, &valor, sizeof valor);
            continue;
        }
        // A notifier activated before may have removed the others of its socket.
        const auto notificador = [this, fd](QSocketNotifier* Descritor::*qual) -> QSocketNotifier* {
            const auto it = descritores_.constFind(fd);
            return it == descritores_.cend() ? nullptr : (*it).*qual;
        };
        // A hang-up or an error activates the read notifier, so that its owner finds out by
        // reading; an error activates the write notifier as well.
        if (ev & (EPOLLIN | EPOLLHUP | EPOLLERR))
            if (QSocketNotifier* n = notificador(&Descritor::leitura)) {
                Ativa(n);
                algum = true;
            }
        if (ev & (EPOLLOUT | EPOLLERR))
            if (QSocketNotifier* n = notificador(&Descritor::escrita)) {
                Ativa(n);
                algum = true;
            }
        if (ev & EPOLLPRI)
            if (QSocketNotifier* n = notificador(&Descritor::excecao)) {
                Ativa(n);
                algum = true;
            }
    }
    return algum;
}

bool DespachanteEpoll::disparaTemporizadores()
{
    const qint64 agoraNs = agora();
    // The due ids are collected before any fires, since handlers may add or remove timers. It also
    // gives a timer with interval 0 one shot per round: rescheduled at once, it would otherwise be
    // due again without end.
    std::vector<int> vencidos;
    for (auto it = agenda_.begin(); it != agenda_.end() && it->first <= agoraNs; ++it)
        vencidos.push_back(it->second);
    for (const int id : vencidos) {
        const auto it = temporizadores_.find(id);
        if (it == temporizadores_.end())
            continue; // killed by a timer that fired before it
        Temporizador& t = it->second;
        agenda_.erase(t.naAgenda);
        // Rescheduled before the event is sent, because the handler may kill the timer and `t`
        // with it. The next deadline counts from now, so missed periods are not made up: a 100 ms
        // timer that is 250 ms late fires once, then 100 ms later.
        agenda(id, t, agora() + t.intervalo * NsPorMs);
        QTimerEvent evento(id);
        QCoreApplication::sendEvent(t.objeto, &evento);
    }
    return !vencidos.empty();
}

bool DespachanteEpoll::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    interrompido_ = false;
    emit awake();
    QCoreApplication::sendPostedEvents();
    // A posted event may have called interrupt(); going on to wait would hold up a loop that was
    // asked to stop.
    if (interrompido_)
        return false;
    // Without the sockets nothing but the sockets could end a wait: none is made then.
    const bool comSockets = !flags.testFlag(QEventLoop::ExcludeSocketNotifiers);
    const bool podeEsperar = comSockets && flags.testFlag(QEventLoop::WaitForMoreEvents);
    int espera = 0;
    if (podeEsperar) {
        // -1 waits without limit, which suits a loop with no timers or with timers excluded.
        // Otherwise the nearest deadline sets the wait, 0 if it has passed, and the cap of 24
        // hours keeps the value within an int.
        espera = -1;
        if (!agenda_.empty() && !flags.testFlag(QEventLoop::X11ExcludeTimers))
            espera = static_cast<int>(
                std::min<qint64>(MsAte(agenda_.begin()->first - agora()), 24LL * 3600 * 1000));
        if (espera != 0)
            emit aboutToBlock();
    }
    const bool algumSocket = comSockets && ativaSockets(espera);
    if (podeEsperar && espera != 0)
        emit awake();
    // Timers come after the sockets and read the time afresh, so those that fell due during the
    // wait or the socket handlers fire in this same round.
    const bool algumTemporizador = !flags.testFlag(QEventLoop::X11ExcludeTimers) && disparaTemporizadores();
    return algumSocket || algumTemporizador;
}
