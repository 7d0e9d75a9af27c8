/*
 * Runs Qt timers and sockets on a thread whose event dispatcher is DespachanteEpoll and checks
 * that they behave as on Qt's own loop. The test's thread keeps its usual loop and plays the
 * server, while the objects under test are created on the epoll thread through LacoEpoll::noLaco.
 * Their handlers note what happened in a Registro, which the test polls until the expected entries
 * are there or the time runs out.
 */
#include "service/DespachanteEpoll.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A thread whose loop is the epoll one; work is handed to it through `noLaco`.
class LacoEpoll
{
public:
    LacoEpoll()
    {
        // A thread takes a dispatcher only before it starts, and then owns it, so there is no
        // delete here.
        thread_.setEventDispatcher(new DespachanteEpoll);
        // Functions invoked on contexto_ run on the thread it lives in, which is what makes noLaco
        // work.
        contexto_.moveToThread(&thread_);
        thread_.start();
    }
    ~LacoEpoll()
    {
        thread_.quit();
        // The thread must have ended before the members go: contexto_ is destroyed next, on the
        // test's thread, with the timers and sockets that are its children.
        thread_.wait();
    }
    template <typename F> void noLaco(F&& f)
    {
        // Returns only once f has run, so f may capture the caller's locals by reference and its
        // results can be read straight after. Calling it from the loop's own thread would wait for
        // itself forever.
        QMetaObject::invokeMethod(&contexto_, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }
    QObject& contexto() { return contexto_; }

private:
    QThread thread_;
    QObject contexto_;
};

// Written by the epoll thread and read by the test's thread, hence the lock around each access;
// lidos hands out a copy.
struct Registro
{
    QMutex tranca;
    QStringList eventos;
    void anota(const QString& e)
    {
        QMutexLocker l(&tranca);
        eventos << e;
    }
    QStringList lidos()
    {
        QMutexLocker l(&tranca);
        return eventos;
    }
};

TEST(DespachanteEpoll, TemporizadoresNaOrdemENuncaAntesDoPrazo)
{
    std::atomic<int> disparos{0}; // outlives the loop, whose repeating timer counts it
    LacoEpoll laco;
    Registro registro;
    QElapsedTimer desde;
    QTimer* cancelado = nullptr;
    laco.noLaco([&] {
        desde.start();
        // Started out of order on purpose: the record must read 0, 20, 60, by due time and not by
        // start. An entry says "cedo" when its timer fired before its delay had passed.
        for (int ms : {60, 0, 20}) {
            QTimer::singleShot(ms, &laco.contexto(), [&, ms] {
                registro.anota(QStringLiteral("%1@%2").arg(ms).arg(desde.elapsed() >= ms ? u"ok" : u"cedo"));
            });
        }
        cancelado = new QTimer(&laco.contexto());
        QObject::connect(cancelado, &QTimer::timeout, [&] { registro.anota(QStringLiteral("cancelado")); });
        cancelado->start(40);
    });
    // Stopped on the loop's thread, since a QTimer may only be stopped from the thread it lives
    // in, and well before its 40 ms are up.
    laco.noLaco([&] { cancelado->stop(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return registro.lidos().size() == 3; }, 5000));
    // Leaves time for an unwanted firing to show up as an extra entry.
    QTest::qWait(100);
    EXPECT_EQ(registro.lidos(),
              (QStringList{QStringLiteral("0@ok"), QStringLiteral("20@ok"), QStringLiteral("60@ok")}));
    // A repeating timer keeps firing.
    laco.noLaco([&] {
        auto* t = new QTimer(&laco.contexto());
        QObject::connect(t, &QTimer::timeout, [&disparos] { ++disparos; });
        t->start(5);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return disparos >= 5; }, 5000));
}

TEST(DespachanteEpoll, SocketsLidosEEscritosComoNoLacoDoQt)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    QTcpSocket* aceito = nullptr;
    QObject::connect(&servidor, &QTcpServer::newConnection,
                     [&] { aceito = servidor.nextPendingConnection(); });
    LacoEpoll laco;
    Registro registro;
    QTcpSocket* cliente = nullptr;
    // The client socket must be created inside the loop, so that its notifiers are registered with
    // the epoll dispatcher.
    laco.noLaco([&] {
        cliente = new QTcpSocket(&laco.contexto());
        QObject::connect(cliente, &QTcpSocket::readyRead, [&] {
            const QByteArray dados = cliente->readAll();
            registro.anota(QString::fromLatin1(dados));
            cliente->write(dados); // echoed from the epoll thread
        });
        QObject::connect(cliente, &QTcpSocket::disconnected, [&] { registro.anota(QStringLiteral("fim")); });
        cliente->connectToHost(QHostAddress::LocalHost, servidor.serverPort());
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return aceito != nullptr; }, 5000));
    QByteArray recebido;
    QObject::connect(aceito, &QTcpSocket::readyRead, [&] { recebido += aceito->readAll(); });
    const QByteArray grande(300000, 'x'); // more than one write of the socket
    aceito->write("um");
    ASSERT_TRUE(QTest::qWaitFor([&] { return recebido == "um"; }, 5000));
    aceito->write(grande);
    // The first "um" is still in recebido, so the full echo makes 2 + 300000 = 300002 bytes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recebido.size() == 2 + grande.size(); }, 10000));
    // The client must learn of the close through its own loop, which adds "fim" to the record.
    aceito->disconnectFromHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return registro.lidos().contains(QStringLiteral("fim")); }, 5000));
}

// A socket closed within a pass in which its events changed leaves epoll at once, so a
// socket opened in the same pass on the same descriptor is watched as any other.
TEST(DespachanteEpoll, DescritorReusadoNaMesmaPassagemContinuaVigiado)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> aceitos;
    QObject::connect(&servidor, &QTcpServer::newConnection,
                     [&] { aceitos << servidor.nextPendingConnection(); });
    LacoEpoll laco;
    Registro registro;
    QTcpSocket* primeiro = nullptr;
    laco.noLaco([&] {
        primeiro = new QTcpSocket(&laco.contexto());
        primeiro->connectToHost(QHostAddress::LocalHost, servidor.serverPort());
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return aceitos.size() == 1; }, 5000));
    // Two different starting values, so that the comparison below fails if the second socket never
    // connects.
    qintptr descritorPrimeiro = -1;
    qintptr descritorSegundo = -2;
    laco.noLaco([&] {
        descritorPrimeiro = primeiro->socketDescriptor();
        primeiro->write("x"); // its write notifier on and, once written, off: a change that waits
        primeiro->flush();
        // Closes the descriptor at once, without returning to the loop, so its number is free for
        // the next socket.
        primeiro->abort();
        // Connected outside Qt, so that it takes the lowest free descriptor in this pass.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_port = htons(servidor.serverPort());
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // This connect blocks, yet needs no accept: the kernel completes it in the listening queue
        // while the test's thread is still waiting in noLaco.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) != 0)
            return;
        auto* segundo = new QTcpSocket(&laco.contexto());
        QObject::connect(segundo, &QTcpSocket::readyRead,
                         [&registro, segundo] { registro.anota(QString::fromLatin1(segundo->readAll())); });
        // From here on the Qt socket owns the descriptor and closes it.
        segundo->setSocketDescriptor(fd);
        descritorSegundo = fd;
    });
    // Without the same number the case under test would not have arisen, and the rest would prove
    // nothing.
    EXPECT_EQ(descritorSegundo, descritorPrimeiro);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aceitos.size() == 2; }, 5000));
    // Reaches the record only if epoll reports the reused descriptor as readable.
    aceitos[1]->write("ola");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return registro.lidos() == QStringList{QStringLiteral("ola")}; }, 5000));
}

} // namespace
