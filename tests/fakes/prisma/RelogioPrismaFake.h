#pragma once

#include "tests/fakes/prisma/MemoriaPrisma.h"
#include "tests/fakes/prisma/ProtocoloPrismaFake.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A Prisma-family clock on a loopback TCP port: answers each request from its memory,
// fails on demand and keeps every request it received. In client mode (`conectaA`) it
// calls a server and answers the requests that come over that connection.
class RelogioPrismaFake : public QObject
{
    Q_OBJECT
public:
    enum class Falha
    {
        Silencio,       // no reply
        ChecksumErrado, // the reply's checksum byte is wrong
        Dividida,       // the reply goes in three pieces, a millisecond apart
        ByteAByte,      // the reply goes one byte per write
        FechaConexao,   // the connection is closed instead of replying
        CodigoErro,     // the reply carries the given result code and no data
        LixoAntes,      // two bytes that cannot start a frame go before the reply
        Metade,         // only the first half of the reply goes
        CodigoLetras,   // the reply's result code is made of letters
    };

    struct Requisicao
    {
        QByteArray pacote;
        QByteArray payload;
        QByteArray comando;
        bool checksumOk = false;
    };

    explicit RelogioPrismaFake(QObject* parent = nullptr);
    ~RelogioPrismaFake() override;

    quint16 porta() const { return servidor_.serverPort(); }
    // Connects to a server, as a Superfacil clock in client mode does.
    void conectaA(const QString& host, quint16 porta);
    MemoriaPrisma memoria;
    ProtocoloPrismaFake protocolo{memoria};
    int atrasoMs = 0; // a reply without a failure goes this long after its request
    // With `atrasoMs`: the clock works on one request of a connection at a time, as a slow
    // clock does: each request (a resend too) is answered once, `atrasoMs` after the clock
    // is done with the one before it.
    bool serial = false;

    // `numero` counts every request received, from 1.
    void falhaNaRequisicao(int numero, Falha falha, int codigo = 0);
    void falhaSempre(Falha falha, int codigo = 0);
    void limpaFalhas();

    // Stops listening: a new connection is refused, the open ones go on.
    void fechaPorta() { servidor_.close(); }

    const QList<Requisicao>& requisicoes() const { return requisicoes_; }
    QList<QByteArray> comandos() const;
    int conexoes() const { return conexoes_; }

signals:
    // A request read, before it is answered.
    void pedido(const QByteArray& payload);

private:
    struct Roteiro
    {
        Falha falha;
        int codigo;
    };

    void aceita();
    void atende(QTcpSocket* socket);
    void le(QTcpSocket* socket);
    void responde(QTcpSocket* socket, const Requisicao& requisicao, const Roteiro* roteiro);
    void escreveAos(QTcpSocket* socket, const QByteArray& bytes, qsizetype pedaco, int intervaloMs);

    QTcpServer servidor_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<int, Roteiro> falhas_;
    std::optional<Roteiro> falhaSempre_;
    QList<Requisicao> requisicoes_;
    int conexoes_ = 0;
    QElapsedTimer decorrido_;
    QHash<QTcpSocket*, qint64> livreEm_; // serial: when the clock is done with a connection's requests
};
