#pragma once

#include <QByteArray>

#include <optional>

class TSockThread;

// Task B of a clock connection: asks the clock for its record count (RQ) and fetches
// the records the database lacks, ten at a time (RR), into tbafd with the server's
// time, keeping tbconectividade and tblogsincronizador. A cycle starts at the first
// NSR not stored and asks while that NSR is at most the count, each batch after the
// last line of the one before. It leaves no gap: a duplicate NSR is skipped, but a
// batch that cannot be stored or is empty ends the cycle with a 'FALHA' row, and so
// does an answer with a code other than 0 (28: the clock has no records). The first
// NSR not stored is read from the database when a cycle starts, except after a cycle
// that ended with every record up to the clock's count stored while the clock still
// gives that count: then nothing is to collect, for up to LeiturasAdiadas cycles
// before a read (a way back from rows deleted outside). A line that is no record (its
// NSR not a number, a length that does not fit its type), one whose NSR lies past the
// count or out of order (refused in its place, LeLoteRecebido), and the NSRs an answer
// passes over up to the count are what the clock cannot give: logged and recorded once
// (BancoServico::anotaRecusados), never asked for again.
class ColetaServico
{
public:
    explicit ColetaServico(TSockThread& conexao);

    // Starts a cycle; true when the request went.
    bool LeStatus();
    int QtdeRegistros() const { return qtdeRegistros_; }
    int ProximoNSR() const { return proximoNSR_; }
    static constexpr int LeiturasAdiadas = 10;

private:
    void RecebeAFD();
    void respostaStatus(const QByteArray& payload);
    void respostaRegistros(const QByteArray& payload);
    // The answer's code is 0; otherwise the cycle ends (a 'FALHA' row unless 28, which
    // on the count is a cycle with nothing to collect).
    bool codigoAceito(const QByteArray& payload, bool contagem);
    void falha(const QString& mensagem);
    // The clock's count into tbconectividade (status 'OK').
    void gravaQuantidade();
    // A cycle with nothing to collect; with the count the clock gave, when it gave one.
    void semBatidas(std::optional<int> quantidade = std::nullopt);
    void terminaCiclo();
    // The first NSR not stored: the one known from the last cycle or, when unknown, read.
    int primeiroNsrFaltante();

    TSockThread& conexao_;
    std::optional<int> nsrConhecido_; // the first not stored after the last cycle, when it ended clean
    int ciclosSemLeitura_ = 0;
    int qtdeRegistros_ = 0;
    int proximoNSR_ = 0;
};
