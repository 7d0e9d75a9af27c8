/*
 * Decides by a lock file whether this process is the first instance, and uses a local socket to
 * let later ones signal it. The loser of the lock connects and leaves; the winner's server
 * receives that connection, raises the window given to defineJanela and emits pedidoRecebido.
 */
#include "core/inicio/InstanciaUnica.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

namespace {

inline constexpr int EsperaConexaoMs = 2000;

QString pastaDe(const QString& pasta)
{
    // Falls back to the temporary folder when the system reports no runtime location.
    const QString base =
        pasta.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : pasta;
    return QDir(base.isEmpty() ? QDir::tempPath() : base).absolutePath();
}

} // namespace

InstanciaUnica::InstanciaUnica(const QString& nome, const QString& pasta, QObject* pai)
    : QObject(pai), caminhoServidor_(QDir(pastaDe(pasta)).filePath(nome + QStringLiteral(".sock"))),
      trava_(QDir(pastaDe(pasta)).filePath(nome + QStringLiteral(".lock")))
{
    trava_.setStaleLockTime(0); // only a lock whose process is gone is stale
}

InstanciaUnica::~InstanciaUnica() = default;

bool InstanciaUnica::adquire()
{
    // A timeout of 0 makes the attempt return at once instead of waiting for the holder.
    if (!trava_.tryLock(0)) {
        avisaPrimeira();
        return false;
    }
    // The lock is ours: a socket file left by a crashed instance is stale.
    QLocalServer::removeServer(caminhoServidor_);
    servidor_ = std::make_unique<QLocalServer>();
    servidor_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(servidor_.get(), &QLocalServer::newConnection, this, &InstanciaUnica::atendePedido);
    // A failed listen is only logged: the lock alone makes this the first instance.
    if (!servidor_->listen(caminhoServidor_))
        qWarning("instância única: %s", qPrintable(servidor_->errorString()));
    return true;
}

void InstanciaUnica::defineJanela(QWidget* janela)
{
    janela_ = janela;
}

void InstanciaUnica::avisaPrimeira() const
{
    QLocalSocket socket;
    socket.connectToServer(caminhoServidor_);
    // The connection itself is the request.
    if (socket.waitForConnected(EsperaConexaoMs))
        socket.disconnectFromServer();
}

void InstanciaUnica::atendePedido()
{
    // One signal may find several connections waiting, so the queue is emptied.
    while (QLocalSocket* socket = servidor_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A socket that closed before the connect above will not emit disconnected again, so it is
        // deleted here.
        if (socket->state() != QLocalSocket::ConnectedState)
            socket->deleteLater();
    }
    if (janela_) {
        // Clears only the minimized bit, so a maximized window stays maximized.
        janela_->setWindowState((janela_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        janela_->show();
        janela_->raise();
        janela_->activateWindow();
    }
    emit pedidoRecebido();
}
