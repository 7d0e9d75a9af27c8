#pragma once

#include "service/BancoServico.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class TSockThread;

// Tasks D and E of a clock connection: the fingerprint queues of tbcolabrep.
// D reads the clock's 'RECOLHER' queue once per cycle and works it off, one RD request
// per employee. Templates
// received become his "PRISMA" templates, his row of the clock 'RECEBIDA' and his rows
// of the other clocks 'ENVIAR'; a refusal leaves 'FALHARECEPCAO'. An employee neither
// collected nor refused is asked at most three times per connection and then left
// queued.
// E works off the 'ENVIAR' queue as read when the task starts, one ED request per
// employee carrying all his templates the clock can take (numbered from 0): a "7X"
// text gives its characters 5 to 388, a hexadecimal one ("PRISMA") its bytes; the
// "B1000", "TOPD" and "CLASS" texts are left out. Code 0 makes his row 'ENVIADA'; a
// refusal leaves 'ENVIAR' for a later cycle. An employee with nothing the clock can take
// (or whose request cannot be built) is not sent and stays 'ENVIAR'. Every outcome
// leaves a tblogenviafunc row (a request not built, once per connection).
// A queue row whose PIS the clock names no single employee by (two companies' employees
// share it, and not exactly one is of a company linked to the clock) serves nobody: it
// is refused in the program's log (bounded) with a 'FALHA' row for each of them; a
// 'RECOLHER' row becomes 'FALHARECEPCAO', an 'ENVIAR' row stays (its 'FALHA' rows once
// per connection).
class DigitaisServico
{
public:
    explicit DigitaisServico(TSockThread& conexao);

    // Reads the collect queue and asks for its first employee; false when none can go.
    bool iniciaRecolhimento();
    // Asks for the templates of the next employee of the queue; false when none is left.
    bool RecebeDigitais();
    // Reads the send queue and sends its first employee; false when none can go.
    bool iniciaEnvio();

    static constexpr int TentativasPorConexao = 3;

private:
    struct Envio
    {
        BancoServico::ColaboradorRecolher colaborador;
        QList<QByteArray> modelos; // as the clock takes them
        int deixadas = 0;          // templates left out
    };

    void respostaRecebe(const QByteArray& payload);
    void trataRecebidas(const QByteArray& dados);
    // The employee asked leaves the collect queue: collected or refused.
    void atendido();
    // Sends the next employee of the send queue that can go; false when none is left.
    bool EnviaDigitais();
    void respostaEnvio(const QByteArray& payload);
    // The collect queue's rows of an ambiguous PIS leave it, refused.
    void recusaRecolhimentosAmbiguos();
    // The employee's 'FALHA' row of a send that cannot go, once per connection.
    void falhaEnvio(int idColaborador);

    TSockThread& conexao_;
    QList<BancoServico::ColaboradorRecolher> filaRecolher_; // its first is asked
    BancoServico::ColaboradorRecolher atual_;
    QHash<int, int> pedidos_;     // RD requests per employee on this connection
    QList<Envio> envios_;         // the send queue of the running task
    qsizetype posicao_ = 0;       // its employee whose answer is awaited
    QSet<int> naoEnviados_;       // employees whose send could not go, logged once
    std::optional<quint64> envioVazioNaPassagem_; // the scheduler's pass that found the send queue empty
};

// "Resposta: " + the answer, its template blocks given as a byte count.
QString LogResposta(const QByteArray& payload);
