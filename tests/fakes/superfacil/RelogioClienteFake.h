#pragma once

#include "tests/fakes/prisma/MemoriaPrisma.h"
#include "tests/fakes/prisma/ProtocoloPrismaFake.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// A Superfacil clock in client mode: it connects to the service and answers what it is
// asked as three-digit-code frames of its own code: RC with its NR_REP and MAC, RH
// ("0+RH+00") with its time and daylight-saving dates, and the other commands from its
// memory as a Prisma-family clock does (records, employees; EU "A" changes an employee
// it holds). It listens on nothing, so many run in one process. It can be told to send
// a bad checksum, to send its answers one byte at a time, to keep silent, to answer a
// request with a given code or late, and it records each request with the moment it came.
class RelogioClienteFake : public QObject
{
    Q_OBJECT
public:
    explicit RelogioClienteFake(QObject* parent = nullptr);
    ~RelogioClienteFake() override;

    static constexpr const char* MacPadrao = "00:11:22:33:44:55";
    QByteArray nrRep = "00014003750000001";
    QByteArray mac = MacPadrao;
    QHostAddress origem; // the loopback address it calls from; none: the system's choice
    MemoriaPrisma memoria;
    // The clock's time is agora() + desvioSegundos; an EH request sets it.
    std::function<QDateTime()> agora = &QDateTime::currentDateTime;
    qint64 desvioSegundos = 0;
    // A code given here answers the request with it and no data, leaving the memory as
    // it is.
    std::function<std::optional<int>(const ProtocoloPrismaFake::Pedido&)> codigoForcado;
    // Lines the next RR answer that carries records sends after them, once (old lines left
    // in a clock's buffer).
    QByteArray linhasVelhas;
    int checksumsErrados = 0; // the next n answers carry a wrong check byte
    bool bytePorByte = false; // one byte every msEntreBytes
    int msEntreBytes = 2;
    int msAteResponder = 0; // each whole answer waits this long
    // How long the answer to a request waits (none: msAteResponder). Answers still go in
    // the order of their requests, as a clock answers one after the other.
    std::function<int(const ProtocoloPrismaFake::Pedido&)> atraso;
    bool calado = false;
    // A command whose next answer goes twice, as to a request sent twice: at once, and
    // late, just before the answer to the next request of that command.
    QByteArray respostaTardia;
    // A command whose first answer the clock keeps sending when that command is asked
    // again, as a clock stuck on it: a copy every msEntreRepeticoes (0: as fast as the
    // connection takes them) until the connection ends.
    QByteArray respostaRepetida;
    int msEntreRepeticoes = 0;

    struct Pedido
    {
        QByteArray payload;
        qint64 ms; // since connecting
    };
    QList<Pedido> pedidos;

    void conecta(quint16 porta, const QHostAddress& servidor = QHostAddress::LocalHost);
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
    void repete();
    void enviaDevidas();

    std::unique_ptr<ProtocoloPrismaFake> protocolo_;
    QTcpSocket socket_;
    QByteArray buffer_;
    QElapsedTimer desdeConexao_;
    QByteArray pendentes_; // answer bytes still to send one at a time
    QByteArray retida_;    // the late copy of an answer, until it goes
    QTimer pingos_;
    QByteArray repetida_; // the answer sent again and again (respostaRepetida)
    QTimer repeticoes_;
    struct Devida
    {
        qint64 ms; // since connecting: when it goes
        QByteArray quadro;
    };
    QList<Devida> devidas_; // delayed answers, in the order of their requests
    QTimer saida_;
};
