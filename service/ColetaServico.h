#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class RodadaColeta;
class TSockThread;

// Task B of a clock connection: asks the clock for its record count (RQ) and fetches the
// records the database lacks, up to ten at a time (RR), into tbafd with the server's time,
// keeping tbconectividade and tblogsincronizador. A cycle is one run of the collection rule
// (RodadaColeta, the count as the clock's last NSR): it asks what the run says, hands each
// answer in and stores what it gives; refusals and skips are logged whatever the debug setting.
// The clock dials in and keeps its connection, so the exchange is renewed by the next cycle:
// where the run asks for a renewed request, or an answer came to a request sent again (the
// count or a batch), the cycle ends there and the next one asks again (the run keeps its
// readings for it). A reply is matched by its command alone; the cycle's count comes first, and
// the clock answers in order, so a batch answer owed to an earlier request comes before it and
// is dropped. A batch that came unasked since the last cycle (late, or sent twice) ends the
// cycle at the count: the next one, with none, is the fresh exchange. A request sent again, or
// a batch answered late, doubles the clock's reply deadline, up to PrazoMaximoMs, for as long
// as the service runs. A cycle cut short (a renewal, no answer, another clock's records) is
// logged whatever the debug setting, with what it stored and where the next one goes on. A
// batch that cannot be stored or an answer with a code other than 0 or 28 ends the cycle with a
// 'FALHA' row. The first NSR not stored is read from the database when a cycle starts, except
// after a cycle that ended with every record up to the clock's count stored while the clock
// still gives that count: then nothing is to collect, for up to LeiturasAdiadas cycles before a
// read (a way back from rows deleted outside).
class ColetaServico
{
public:
    explicit ColetaServico(TSockThread& conexao);
    ~ColetaServico();

    // Starts a cycle; true when the request went.
    bool LeStatus();
    int QtdeRegistros() const { return qtdeRegistros_; }
    int ProximoNSR() const { return proximoNSR_; }
    static constexpr int LeiturasAdiadas = 10;
    static constexpr int PrazoMaximoMs = 60000;

private:
    // Sends what the run asks next, or ends the cycle when it asks nothing more or asks
    // for a renewed exchange (`renovar`: the answer before came to a request sent again).
    void pede(bool renovar = false);
    void respostaStatus(const QByteArray& payload);
    void respostaRegistros(const QByteArray& payload);
    // The answer's code is 0 (or 28 on a batch, the clock's "no record"); otherwise the
    // cycle ends (a 'FALHA' row unless 28, which on the count is a cycle with nothing to
    // collect).
    bool codigoAceito(const QByteArray& payload, bool contagem);
    void falha(const QString& mensagem);
    // The clock's count into tbconectividade (status 'OK').
    void gravaQuantidade();
    // A cycle with nothing to collect; with the count the clock gave, when it gave one.
    void semBatidas(std::optional<int> quantidade = std::nullopt);
    // Ends the run: one still going ends with `motivo`; one cut short says so in the log,
    // one that met another clock's records leaves a 'FALHA' row.
    void fechaRodada(const QString& motivo);
    // Ends the cycle and its run.
    void terminaCiclo(const QString& motivo = {});
    // A request just sent again, or a batch that came unasked (`causa`, logged): the clock's
    // reply deadline doubles.
    void dobraPrazo(const QString& causa);
    // The first NSR not stored: the one known from the last cycle or, when unknown, read.
    int primeiroNsrFaltante();

    TSockThread& conexao_;
    std::unique_ptr<RodadaColeta> rodada_; // the run of the cycle in progress
    bool pediu_ = false;                   // the run sent a request in this cycle
    std::optional<int> nsrConhecido_;      // the first not stored after the last cycle, when it ended clean
    quint64 lotesNaoPedidos_ = 0;          // batches dropped unasked by the end of the last cycle
    int ciclosSemLeitura_ = 0;
    int qtdeRegistros_ = 0;
    int proximoNSR_ = 0;
};
