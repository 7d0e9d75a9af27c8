#include "tests/fakes/superfacil/RelogioClienteFake.h"

#include "tests/fakes/prisma/QuadroFake.h"

#include <QDateTime>
#include <QHostAddress>

RelogioClienteFake::RelogioClienteFake(QObject* parent) : QObject(parent)
{
    connect(&socket_, &QTcpSocket::readyRead, this, &RelogioClienteFake::recebe);
    connect(&socket_, &QTcpSocket::disconnected, this, &RelogioClienteFake::desconectado);
    pingos_.setInterval(2);
    connect(&pingos_, &QTimer::timeout, this, &RelogioClienteFake::pingaByte);
}

void RelogioClienteFake::conecta(quint16 porta)
{
    desdeConexao_.start();
    socket_.connectToHost(QHostAddress::LocalHost, porta);
}

void RelogioClienteFake::enviaBruto(const QByteArray& bytes)
{
    socket_.write(bytes);
}

int RelogioClienteFake::contaPedidos(const QByteArray& comando) const
{
    int n = 0;
    for (const Pedido& p : pedidos)
        n += p.payload.mid(2, 2) == comando ? 1 : 0;
    return n;
}

void RelogioClienteFake::recebe()
{
    buffer_ += socket_.readAll();
    while (const auto quadro = QuadroFake::retira(buffer_)) {
        pedidos.append({quadro->payload, desdeConexao_.elapsed()});
        emit pedido(quadro->payload);
        if (quadro->checksumOk && !calado)
            responde(quadro->payload);
    }
}

void RelogioClienteFake::responde(const QByteArray& payload)
{
    QByteArray resposta;
    if (payload.startsWith("0+RC+"))
        resposta = "01+RC+000+NR_REP[" + nrRep + "]MAC[" + mac + "]";
    else if (payload.startsWith("0+RH+"))
        resposta = "01+RH+000+" +
                   QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm:ss")).toLatin1() +
                   "]00/00/00]00/00/00";
    else
        resposta = "01+" + payload.mid(2, 2) + "+010";
    QByteArray quadro = QuadroFake::monta(resposta);
    if (checksumsErrados > 0) {
        --checksumsErrados;
        quadro[quadro.size() - 2] = static_cast<char>(quadro[quadro.size() - 2] ^ 0x5A);
    }
    if (!bytePorByte) {
        socket_.write(quadro);
        return;
    }
    pendentes_ += quadro;
    if (!pingos_.isActive())
        pingos_.start();
}

void RelogioClienteFake::pingaByte()
{
    if (pendentes_.isEmpty()) {
        pingos_.stop();
        return;
    }
    socket_.write(pendentes_.left(1));
    socket_.flush();
    pendentes_.remove(0, 1);
}
