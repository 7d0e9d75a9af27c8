/*
 * Answers framed requests over TCP and spoils chosen replies on demand. Sockets accepted by the
 * server and those opened by conectaA both pass through atende, which gives them a receive buffer.
 * From there le cuts out whole frames, logs each as a request, looks up a scripted failure by its
 * number and hands both to responde. An entry in buffers_ marks a socket as still in use, and le
 * stops once it is gone.
 */
#include "tests/fakes/prisma/RelogioPrismaFake.h"

#include "tests/fakes/prisma/QuadroFake.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

RelogioPrismaFake::RelogioPrismaFake(QObject* parent) : QObject(parent)
{
    if (!servidor_.listen(QHostAddress::LocalHost))
        throw std::runtime_error("fake Prisma clock cannot listen: " + servidor_.errorString().toStdString());
    connect(&servidor_, &QTcpServer::newConnection, this, &RelogioPrismaFake::aceita);
}

RelogioPrismaFake::~RelogioPrismaFake()
{
    // Detached first, as abort() would otherwise run the disconnected handler, which changes the
    // hashes of an object being destroyed.
    for (QTcpSocket* socket : buffers_.keys()) {
        socket->disconnect(this);
        socket->abort();
    }
}

void RelogioPrismaFake::falhaNaRequisicao(int numero, Falha falha, int codigo)
{
    falhas_.insert(numero, {falha, codigo});
}

void RelogioPrismaFake::falhaSempre(Falha falha, int codigo)
{
    falhaSempre_ = Roteiro{falha, codigo};
}

void RelogioPrismaFake::limpaFalhas()
{
    falhas_.clear();
    falhaSempre_.reset();
}

QList<QByteArray> RelogioPrismaFake::comandos() const
{
    QList<QByteArray> lista;
    for (const Requisicao& r : requisicoes_)
        lista.append(r.comando);
    return lista;
}

void RelogioPrismaFake::conectaA(const QString& host, quint16 porta)
{
    auto* socket = new QTcpSocket(this);
    atende(socket);
    socket->connectToHost(host, porta);
}

void RelogioPrismaFake::aceita()
{
    while (QTcpSocket* socket = servidor_.nextPendingConnection()) {
        socket->setParent(this);
        atende(socket);
    }
}

void RelogioPrismaFake::atende(QTcpSocket* socket)
{
    // Counted when the socket is taken on, so conectaA adds one even before its connection is
    // established.
    ++conexoes_;
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    buffers_.insert(socket, {});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { le(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        buffers_.remove(socket);
        livreEm_.remove(socket);
        socket->deleteLater();
    });
}

void RelogioPrismaFake::le(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    while (const auto quadro = QuadroFake::retira(buffer)) {
        const Requisicao requisicao{quadro->bruto, quadro->payload,
                                    ProtocoloPrismaFake::lePedido(quadro->payload).comando,
                                    quadro->checksumOk};
        requisicoes_.append(requisicao);
        emit pedido(requisicao.payload);
        // The request is already in the list, so the first is number 1, and the count runs across
        // connections. The lookup comes after the signal, so a directly connected slot can still
        // script this very request. A failure set for the number wins over falhaSempre_.
        const int numero = static_cast<int>(requisicoes_.size());
        const Roteiro* roteiro =
            falhas_.contains(numero) ? &falhas_[numero] : (falhaSempre_ ? &*falhaSempre_ : nullptr);
        responde(socket, requisicao, roteiro);
        // A scripted close removes the hash entry and leaves `buffer` dangling, so the loop must
        // end before retira reads it again.
        if (!buffers_.contains(socket))
            return;
    }
}

void RelogioPrismaFake::responde(QTcpSocket* socket, const Requisicao& requisicao, const Roteiro* roteiro)
{
    const Falha falha = roteiro ? roteiro->falha : Falha::CodigoErro;
    if (roteiro && falha == Falha::Silencio)
        return;
    if (roteiro && falha == Falha::FechaConexao) {
        buffers_.remove(socket);
        // With the handler detached, close() does not trigger it, so the buffer and the socket are
        // released here by hand.
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
        return;
    }
    // A scripted result code is chosen before the checksum is looked at, so it also answers a
    // damaged request. Otherwise a damaged request gets code 13 and does not reach the protocol.
    QByteArray payload;
    if (roteiro && falha == Falha::CodigoErro)
        payload = protocolo.montaResposta(requisicao.comando, {roteiro->codigo, {}});
    else if (roteiro && falha == Falha::CodigoLetras)
        payload = "01+" + requisicao.comando + '+' + QByteArray(protocolo.digitosCodigo, 'X') + '+';
    else if (!requisicao.checksumOk)
        payload = protocolo.montaResposta(requisicao.comando, {13, {}});
    else
        payload = protocolo.responde(requisicao.payload);
    QByteArray quadro = QuadroFake::monta(payload);
    if (!roteiro) {
        if (atrasoMs <= 0) {
            socket->write(quadro);
            return;
        }
        int espera = atrasoMs;
        if (serial) {
            if (!decorrido_.isValid())
                decorrido_.start();
            const qint64 agora = decorrido_.elapsed();
            qint64& livre = livreEm_[socket];
            // With a delay of 100, requests at 0 and 30 ms are due at 100 and 200, so the second
            // waits 170 ms. After an idle spell the count starts from the present.
            livre = qMax(agora, livre) + atrasoMs;
            espera = int(livre - agora);
        }
        QTimer::singleShot(espera, Qt::PreciseTimer, this, [vivo = QPointer<QTcpSocket>(socket), quadro] {
            if (vivo)
                vivo->write(quadro);
        });
        return;
    }
    switch (falha) {
    case Falha::ChecksumErrado:
        // The checksum is the last byte but one, before 0x03; XOR with a non-zero value is sure to
        // change it.
        quadro[quadro.size() - 2] = static_cast<char>(quadro[quadro.size() - 2] ^ 0x5A);
        socket->write(quadro);
        break;
    case Falha::LixoAntes:
        socket->write("\x7F\x7F" + quadro);
        break;
    case Falha::Metade:
        socket->write(quadro.left(quadro.size() / 2));
        break;
    case Falha::Dividida:
        // Rounded up so that no fourth piece is left over: 10 bytes go as 4, 4 and 2.
        escreveAos(socket, quadro, (quadro.size() + 2) / 3, 1);
        break;
    case Falha::ByteAByte:
        escreveAos(socket, quadro, 1, 0);
        break;
    default:
        socket->write(quadro);
        break;
    }
}

void RelogioPrismaFake::escreveAos(QTcpSocket* socket, const QByteArray& bytes, qsizetype pedaco,
                                   int intervaloMs)
{
    if (bytes.isEmpty())
        return;
    socket->write(bytes.left(pedaco));
    // Without the flush, pieces could gather in the socket's buffer and leave together.
    socket->flush();
    QPointer<QTcpSocket> vivo(socket);
    QTimer::singleShot(intervaloMs, this, [this, vivo, resto = bytes.mid(pedaco), pedaco, intervaloMs] {
        if (vivo)
            escreveAos(vivo, resto, pedaco, intervaloMs);
    });
}
