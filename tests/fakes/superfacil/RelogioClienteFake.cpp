/*
 * Plays a clock that calls a server and answers the framed requests sent back to it. recebe logs
 * the frames, ProtocoloClienteFake works out the reply, and responde then applies the scripted
 * disturbances in a fixed order: repeat, stale copy, wrong checksum, delay or byte-by-byte
 * sending. What cannot go at once is left to three timers, for delayed frames, single bytes and
 * repeats. Request times and due times count from desdeConexao_, which conecta restarts.
 */
#include "tests/fakes/superfacil/RelogioClienteFake.h"

#include "tests/fakes/prisma/QuadroFake.h"

#include <QDateTime>
#include <QHostAddress>

#include <algorithm>

#include <utility>

namespace {

const QString FormatoHora = QStringLiteral("dd/MM/yy HH:mm:ss");

// The commands of the clock in client mode over its memory.
class ProtocoloClienteFake : public ProtocoloPrismaFake
{
public:
    ProtocoloClienteFake(RelogioClienteFake& relogio)
        : ProtocoloPrismaFake(relogio.memoria), relogio_(relogio)
    {
        digitosCodigo = 3;
    }

protected:
    Resposta trata(const Pedido& p) override
    {
        // A forced code ends the command here, before it can touch the memory; an empty result
        // lets it go on as usual.
        if (relogio_.codigoForcado) {
            if (const std::optional<int> codigo = relogio_.codigoForcado(p))
                return {*codigo, {}};
        }
        if (p.comando == "RC")
            return {0, "NR_REP[" + relogio_.nrRep + "]MAC[" + relogio_.mac + "]"};
        if (p.comando == "RH") {
            if (p.numero != "0" || p.campo != "00" || p.comDados)
                return {12, {}};
            const QDateTime hora = relogio_.agora().addSecs(relogio_.desvioSegundos);
            return {0, (hora.toString(FormatoHora) + u']' + memoria_.inicioVerao + u']' + memoria_.fimVerao)
                           .toLatin1()};
        }
        // Handled as an "I" of the base protocol, but only for a PIS already in memory; otherwise
        // the code is 22. The PIS runs from offset 4 to the next "[": in "1+A[123[" it is "123".
        if (p.comando == "EU" && p.dados.startsWith("1+A[")) {
            Pedido inclusao = p;
            inclusao.dados[2] = 'I';
            const qsizetype fimPis = p.dados.indexOf('[', 4);
            if (memoria_.posicaoPorPis(QString::fromLatin1(p.dados.mid(4, fimPis - 4))) < 0)
                return {22, {}};
            return ProtocoloPrismaFake::trata(inclusao);
        }
        Resposta resposta = ProtocoloPrismaFake::trata(p);
        // The exchange empties linhasVelhas, so the old lines go with one reply only.
        if (p.comando == "RR" && resposta.codigo == 0 && !resposta.dados.isEmpty())
            resposta.dados += std::exchange(relogio_.linhasVelhas, {});
        if (p.comando == "EH" && resposta.codigo == 0) {
            // Two-digit years are read in the 1900s.
            const QDateTime definida = QDateTime::fromString(memoria_.dataHora, FormatoHora).addYears(100);
            // Stored as an offset, so the clock keeps running: set 60 seconds ahead, it stays 60
            // seconds ahead of agora().
            relogio_.desvioSegundos = relogio_.agora().secsTo(definida);
        }
        return resposta;
    }

private:
    RelogioClienteFake& relogio_;
};

} // namespace

RelogioClienteFake::RelogioClienteFake(QObject* parent)
    : QObject(parent), protocolo_(std::make_unique<ProtocoloClienteFake>(*this))
{
    connect(&socket_, &QTcpSocket::readyRead, this, &RelogioClienteFake::recebe);
    connect(&socket_, &QTcpSocket::disconnected, this, &RelogioClienteFake::desconectado);
    connect(&pingos_, &QTimer::timeout, this, &RelogioClienteFake::pingaByte);
    connect(&repeticoes_, &QTimer::timeout, this, &RelogioClienteFake::repete);
    saida_.setSingleShot(true);
    saida_.setTimerType(Qt::PreciseTimer);
    connect(&saida_, &QTimer::timeout, this, &RelogioClienteFake::enviaDevidas);
    connect(&socket_, &QTcpSocket::disconnected, &repeticoes_, &QTimer::stop);
}

// The socket closes as a member goes: no signal of a clock that is going, whose
// watchers may be gone already.
RelogioClienteFake::~RelogioClienteFake()
{
    socket_.disconnect(this);
}

void RelogioClienteFake::conecta(quint16 porta, const QHostAddress& servidor)
{
    desdeConexao_.start();
    devidas_.clear(); // lost with the connection they were owed on
    saida_.stop();
    if (!origem.isNull())
        socket_.bind(origem);
    socket_.connectToHost(servidor, porta);
}

void RelogioClienteFake::enviaBruto(const QByteArray& bytes)
{
    socket_.write(bytes);
}

int RelogioClienteFake::contaPedidos(const QByteArray& comando) const
{
    // Logged requests count even when they got no reply, such as those with a wrong checksum.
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
    // The first matching request is answered normally and its frame kept; the second one starts
    // the repeats in place of a reply.
    if (!respostaRepetida.isEmpty() && payload.mid(2, 2) == respostaRepetida && !repetida_.isEmpty()) {
        if (!repeticoes_.isActive())
            repeticoes_.start(msEntreRepeticoes);
        return;
    }
    QByteArray quadro = QuadroFake::monta(protocolo_->responde(payload));
    if (!respostaRepetida.isEmpty() && payload.mid(2, 2) == respostaRepetida)
        repetida_ = quadro;
    // The first matching reply still goes out, and a copy is kept. The second goes with that copy
    // in front, so the reader meets the old reply first, and the mode then turns itself off.
    if (!respostaTardia.isEmpty() && payload.mid(2, 2) == respostaTardia) {
        if (retida_.isEmpty()) {
            retida_ = quadro;
        } else {
            quadro.prepend(std::exchange(retida_, {}));
            respostaTardia.clear();
        }
    }
    if (checksumsErrados > 0) {
        --checksumsErrados;
        // Only the last frame is spoilt when an old copy stands in front.
        quadro[quadro.size() - 2] = static_cast<char>(quadro[quadro.size() - 2] ^ 0x5A);
    }
    const int espera = atraso ? atraso(ProtocoloPrismaFake::lePedido(payload)) : msAteResponder;
    if ((espera > 0 || !devidas_.isEmpty()) && !bytePorByte) {
        const qint64 agora = desdeConexao_.elapsed();
        // Not due before the reply ahead of it, so replies keep their order: with one due at 100
        // ms, a reply at 20 ms without delay also waits until 100. That is why a zero delay still
        // queues while others are owed.
        devidas_.append({std::max(agora + espera, devidas_.isEmpty() ? 0 : devidas_.constLast().ms), quadro});
        if (!saida_.isActive())
            saida_.start(static_cast<int>(std::max<qint64>(devidas_.constFirst().ms - agora, 0)));
        return;
    }
    if (!bytePorByte) {
        socket_.write(quadro);
        return;
    }
    // A later reply lines up behind the bytes still to go, so frames do not mix.
    pendentes_ += quadro;
    if (!pingos_.isActive())
        pingos_.start(msEntreBytes);
}

void RelogioClienteFake::enviaDevidas()
{
    const qint64 agora = desdeConexao_.elapsed();
    // One tick sends everything already due; the single-shot timer is then set for the new head of
    // the queue.
    while (!devidas_.isEmpty() && devidas_.constFirst().ms <= agora)
        socket_.write(devidas_.takeFirst().quadro);
    if (!devidas_.isEmpty())
        saida_.start(static_cast<int>(devidas_.constFirst().ms - agora));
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

void RelogioClienteFake::repete()
{
    // The loop at the end stops only when writes fill the socket's queue, which takes an open
    // connection.
    if (!conectado()) {
        repeticoes_.stop();
        return;
    }
    // With a positive interval one copy goes per tick; otherwise the queue is filled up to 256
    // KiB, a limit that bounds memory when the peer reads slowly.
    if (msEntreRepeticoes > 0) {
        socket_.write(repetida_);
        return;
    }
    // Kept a little ahead of what the connection takes.
    while (socket_.bytesToWrite() < 256 * 1024)
        socket_.write(repetida_);
}
