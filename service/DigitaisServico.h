#pragma once

#include "service/BancoServico.h"

#include <QByteArray>
#include <QHash>
#include <QString>

class TSockThread;

// Task D of a clock connection: works off the clock's 'RECOLHER' queue of tbcolabrep,
// one RD request per employee. Templates received become his "PRISMA" templates, his
// row of the clock 'RECEBIDA' and his rows of the other clocks 'ENVIAR'; a refusal
// leaves 'FALHARECEPCAO'. An employee neither collected nor refused is asked at most
// three times per connection and then left queued.
class DigitaisServico
{
public:
    explicit DigitaisServico(TSockThread& conexao);

    // Asks for the templates of the next employee of the queue; false when none is left.
    bool RecebeDigitais();

    static constexpr int TentativasPorConexao = 3;

private:
    void respostaRecebe(const QByteArray& payload);
    void trataRecebidas(const QByteArray& dados);

    TSockThread& conexao_;
    BancoServico::ColaboradorRecolher atual_;
    QHash<QString, int> pedidos_; // RD requests per PIS on this connection
};

// "Resposta: " + the answer, its template blocks given as a byte count.
QString LogResposta(const QByteArray& payload);
