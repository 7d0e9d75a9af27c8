#pragma once

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QHash>

#include <atomic>
#include <map>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

// The event loop of a worker thread that holds thousands of connections. Qt's own loop
// polls every socket on every pass, so its cost grows with the connections open; here
// epoll reports only the sockets that are ready, and timers wait in one ordered agenda.
// Sockets are watched level-triggered, as poll does, so interrupt() can leave ready
// sockets for the next pass. A change to the events of a socket already watched reaches
// epoll just before the next wait, so a write notifier turned on and off within one pass
// (a request written whole) costs no call; a socket that starts or stops being watched
// reaches it at once, as its descriptor may be closed and reused by the next socket.
// Timers fire no earlier than due, whatever their type.
class DespachanteEpoll : public QAbstractEventDispatcher
{
    Q_OBJECT
public:
    explicit DespachanteEpoll(QObject* parent = nullptr);
    ~DespachanteEpoll() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;

private:
    struct Descritor
    {
        QSocketNotifier* leitura = nullptr;
        QSocketNotifier* escrita = nullptr;
        QSocketNotifier* excecao = nullptr;
        unsigned eventos = 0;  // as registered with epoll; 0: not registered
        bool pendente = false; // in pendentes_
        unsigned desejados() const;
    };
    struct Temporizador
    {
        qint64 intervalo; // ms
        Qt::TimerType tipo;
        QObject* objeto;
        std::multimap<qint64, int>::iterator naAgenda;
    };

    void atualiza(int fd);
    // Hands epoll the changes that wait in pendentes_.
    void aplicaPendentes();
    void aplica(int fd, Descritor& d);
    // Activates the notifiers of the ready sockets; true when one was.
    bool ativaSockets(int espera);
    bool disparaTemporizadores();
    void agenda(int id, Temporizador& t, qint64 prazo);
    // Nanoseconds: due times in whole milliseconds would fire a timer up to 1 ms early.
    qint64 agora() const { return relogio_.nsecsElapsed(); }

    int epoll_ = -1;
    int acorda_ = -1; // eventfd that wakeUp writes
    std::atomic<bool> interrompido_{false};
    QElapsedTimer relogio_;
    QHash<int, Descritor> descritores_;
    std::vector<int> pendentes_; // descriptors whose events changed since the last wait
    std::unordered_map<int, Temporizador> temporizadores_;
    std::multimap<qint64, int> agenda_; // due time (ns) -> timer id
};
