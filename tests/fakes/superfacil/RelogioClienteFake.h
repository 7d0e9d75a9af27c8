#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

// A Superfacil clock in client mode: it connects to the service and answers what it is
// asked, RC with its NR_REP and MAC and RH with its time, as three-digit-code frames
// of its own code. It listens on nothing, so many run in one process. It can be told
// to send a bad checksum, to send its answers one byte at a time, or to keep silent,
// and it records each request with the moment it came.
class RelogioClienteFake : public QObject
{
    Q_OBJECT
public:
    explicit RelogioClienteFake(QObject* parent = nullptr);

    QByteArray nrRep = "00014003750000001";
    QByteArray mac = "00:11:22:33:44:55";
    int checksumsErrados = 0; // the next n answers carry a wrong check byte
    bool bytePorByte = false; // one byte every 2 ms
    bool calado = false;

    struct Pedido
    {
        QByteArray payload;
        qint64 ms; // since connecting
    };
    QList<Pedido> pedidos;

    void conecta(quint16 porta);
    // Raw bytes, as they are.
    void enviaBruto(const QByteArray& bytes);
    bool conectado() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    int contaPedidos(const QByteArray& comando) const;

signals:
    void pedido(const QByteArray& payload);
    void desconectado();

private:
    void recebe();
    void responde(const QByteArray& payload);
    void pingaByte();

    QTcpSocket socket_;
    QByteArray buffer_;
    QElapsedTimer desdeConexao_;
    QByteArray pendentes_; // answer bytes still to send one at a time
    QTimer pingos_;
};
