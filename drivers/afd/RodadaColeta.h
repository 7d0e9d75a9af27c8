#pragma once

#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistroRecebido.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

// One run of the collection of a clock's AFD records: the one place where what a clock
// sent becomes a stored record, a refused one or a run of NSRs its numbering skipped.
//
// Places. The next place n is the first NSR neither stored (tbafd) nor decided
// (tbafdrecusado). NSR n is taken only from a line that says n, is a well-formed record
// (RegistroRecebido) and stands in place n of an answer that starts where it was asked,
// within the announced last NSR. A line byte-equal to the line before it in the same
// answer takes no place; a header or trailer line, the same in any place, takes a place already
// refused with it, and an open one when the clock, asked from there on a fresh exchange, sends
// it first (a doubt at that place; a whole-AFD clock not yet known to answer from k or past k:
// unless the line after it says that place); a line past the announced last is a punch made
// since: left for the next run. Places recorded as skipped take no line of an answer;
// stored and refused ones take theirs.
//
// Doubts. Anything else met at n ("no record" for n alone, a line saying another NSR, a
// line that is no record, a reply that does not answer) is a reading of a doubt at n: the
// next request renews the exchange and asks n alone. The first form read twice decides:
//  - a well-formed line saying m > n (within the announced last, or past it when every place
//    from n on is open: a punch made since): m is asked alone; the same line again as m
//    shows that the clock's numbering skipped n..m-1 (one row, no bytes, to the announced
//    last) and it is taken as m (within the announced last); anything else read twice there
//    refuses it in place n;
//  - any other line: refused in place n, its bytes kept;
//  - "no record": the search asks n+1, n+2, ... alone, up to the end of the run of open
//    places (the announced last); the NSRs that said "no record" twice are recorded as
//    skipped (one row) and the first line met is read in its own place. Without an
//    announced last, "no record" at n twice ends the clock's records.
// Five readings with no two alike refuse n with every line seen. A batch answered "no
// record" is no reading: its NSRs are asked one by one. With a doubt open, every request that
// reads it goes on a fresh exchange (the first of a run, else renewed), so that no copy of
// another reply decides it; a run that begins with a doubt kept asks it first, before the check.
//
// Another clock. A run over stored records first reads the highest stored NSR again (the
// batch clock: that NSR alone; the whole-AFD clock: its anchor). When the clock's record
// there differs in type, date, time or PIS/CPF, read twice, the run stores nothing.
//
// Whole-AFD answers (Resposta::AfdInteiro) are asked from the highest taken NSR (the
// anchor) and placed by their first line equal to the anchor's record, or else by their
// first line saying the NSR after it (a clock that answers past the NSR asked). An answer
// with neither is asked again whole and read from place 1. A leap m is asked from m (past
// k: from m - 1) once a record amid consecutive NSRs (else the leap's own line), asked
// from, showed how the clock answers (an anchor beside a hole may stand a place off); a
// leap taken, the rest is read from the new anchor. The frame of an answer is its first
// line when it is a header (NSR field 000000000) and its last trailer line (999999999)
// with what follows it; a header or trailer anywhere else is a line like any other. An
// answer that ends before a place is "no record" there; then the places to the announced
// last are skipped once it is read twice (the answer is the clock's whole rest).
//
// Punch-only numbering (Numeracao::SoPontos, Dimep): every answer runs from the NSR asked
// to the clock's end. A punch is taken when its NSR rises over the last NSR given, lies
// within the announced last and the punch after it rises over it too (or it is the last);
// one that breaks the rise is a doubt at the place after the last NSR given, read again,
// then refused there with its bytes (also when the clock stops sending it: gone twice).
// Nothing is recorded as skipped. The check of the highest stored record takes a request of
// its own.
//
// The readings of an open doubt wait in tbafdduvida (one row per clock, in a QDataStream)
// when the run ends before it is decided, so that a collector that cannot renew in a run
// (drennic ends its cycle) goes on at the next run.
//
// Use: ask proximo(); renew the exchange first when it says so; send it; hand in what came
// (linhas(), semRegistro(), afd(), naoResponde()); store the records each call returns and
// log its notices; repeat until proximo() gives none, or call encerra() when the clock
// stops answering. Not thread-safe; one object per run. Calls that touch the database
// throw ErroBanco (ErroArquivo for the refused-record file): the run is then over.
class RodadaColeta
{
public:
    enum class Numeracao
    {
        Continua,
        SoPontos, // the clock numbers every record but sends its punches only (Dimep)
    };
    enum class Resposta
    {
        Lotes,      // "k records from n" (or n alone)
        AfdInteiro, // "the AFD from NSR n to its end" (Control iD 671, iDClass)
    };

    struct Opcoes
    {
        std::optional<int> ultimoNsr; // the last NSR the clock announced for this collection
        int tamanhoLote = 50;
        RegistroSemTipo semTipo = RegistroSemTipo::Recusado;
        Numeracao numeracao = Numeracao::Continua;
        Resposta resposta = Resposta::Lotes;
        QString arquivoRecusados; // empty: ArquivoRecusados(idColetor)
    };

    // Reads the places, the decisions and the doubt kept by the last run. Throws ErroBanco.
    RodadaColeta(QSqlDatabase db, int idColetor, Opcoes opcoes);

    // What to send next: `quantidade` records from `nsr` (Lotes). AfdInteiro and SoPontos:
    // `quantidade` 0, "everything from NSR nsr" (AfdInteiro nsr 0: the whole AFD, asked
    // without an initial NSR). `renova`: renew the exchange BEFORE
    // sending (a fresh connection where we dial; a serial line drained until silent; a
    // collector that cannot calls encerra() and its next run asks again). None: the run
    // is over (estado()).
    struct Pedido
    {
        int nsr = 0;
        int quantidade = 0;
        bool renova = false;
        bool operator==(const Pedido&) const = default;
    };
    std::optional<Pedido> proximo() const;

    // Records to store now, in NSR order; notices of refusals, skips and stops, to show or
    // log (unattended programs log them whatever the debug setting).
    struct Leitura
    {
        QList<RegistroAFD> registros;
        QStringList avisos;
    };

    // The answer to proximo(). `reenviado`: the request was sent more than once before this
    // answer came; the next request then renews the exchange (and the collector doubles the
    // clock's reply deadline, up to 60 s).
    // Record lines (none: semRegistro); "no record" (113, an empty batch, 28).
    Leitura linhas(const QList<QByteArray>& linhas, bool reenviado) { return recebe(linhas, reenviado); }
    Leitura semRegistro(bool reenviado) { return recebe({}, reenviado); }
    // Every line of a whole-AFD answer, its frame included.
    Leitura afd(const QList<QByteArray>& linhas, bool reenviado) { return recebe(linhas, reenviado); }
    // A reply that does not answer the request as sent (another command, a frame that
    // carries no reading): asked again, renewed; the fifth in a row ends the run.
    void naoResponde(const QString& motivo);
    // The run ends before its end: the clock stopped answering, the connection or a renewal
    // failed, or the collector cannot renew; also a run taken as complete from an answer the
    // collector knows was cut short. Keeps the readings of an open doubt.
    void encerra(const QString& motivo);

    enum class Estado
    {
        Andando,
        Concluida,   // every place up to the announced last stored or decided
        Encerrada,   // ended before (encerra, or a clock that stopped answering)
        OutroRelogio // the clock does not hold the highest stored record: nothing stored
    };
    Estado estado() const { return estado_; }
    bool concluida() const { return estado() == Estado::Concluida; }
    // For the box or the log; empty while Andando and when Concluida.
    //  Encerrada: "<motivo>. <k> registros gravados; a próxima coleta continua do NSR <n>."
    //             (", que ficou em dúvida" before the period where a doubt is open)
    //  OutroRelogio: "o relógio não tem o registro NSR <n> gravado: coleta não realizada"
    QString mensagem() const;

    int tomados() const { return tomados_; } // records handed over by this run
    int lugar() const { return lugar_; }     // first NSR neither stored nor decided

private:
    static constexpr int Infinito = std::numeric_limits<int>::max();
    // The doubt read at the first open place.
    struct Duvida
    {
        explicit Duvida(int lugar) : nsr(lugar), alvo(lugar) {}
        int nsr;
        int alvo = 0;             // the NSR asked alone now (past nsr, without a leap: a probe of the search)
        QByteArray salto;         // a line saying alvo read twice at nsr
        QByteArray depoisDoSalto; // the line after salto: the answer from alvo then tells passaDoPedido_
        QByteArray copia; // a header or trailer line met twice before nsr: does the clock hold it at nsr too?
        QList<QByteArray> leituras; // the distinct readings of alvo; an empty one: "no record"
    };

    Leitura recebe(QList<QByteArray> linhas, bool reenviado);
    void leInteiro(const QList<QByteArray>& linhas, const Pedido& pedido, Leitura& l);
    void buscaProva(const QList<QByteArray>& linhas, qsizetype inicio, bool desde1);
    void lePontos(const QList<QByteArray>& linhas, Leitura& l);
    bool le(const QList<QByteArray>& linhas, int inicio, int ate, Leitura& l);
    bool leDuvida(const QByteArray& linha, Leitura& l);
    void leSalto(const QList<QByteArray>& linhas, int pedido, Leitura& l);
    void leSonda(const QByteArray& linha, Leitura& l);
    void leCopia(const QList<QByteArray>& linhas, Leitura& l);
    bool semLugar(const QList<QByteArray>& linhas, qsizetype i, int p) const;
    bool perguntaCopia() const { return !duvida_ && (!inteiro() || passaDoPedido_); }
    bool pedeCopia() const { return duvida_ && !duvida_->copia.isEmpty() && (inteiro() || !conferir()); }
    bool confere(const QByteArray& linha, Leitura& l);
    bool releia(const QByteArray& linha, QList<QByteArray>& leituras);
    void toma(const RegistroAFD& r, Leitura& l);
    void decide(const FaixaNsr& faixa, const QList<QByteArray>& linhas, const QString& motivo, Leitura& l);
    void recusaVistas(const QString& motivo, Leitura& l);
    void passa(int ate);
    void guardaDuvida();
    std::optional<RegistroAFD> registro(const QByteArray& linha, int nsr) const;
    bool pedeSalto() const
    {
        return duvida_ && !duvida_->salto.isEmpty() && !conferir() &&
               (!inteiro() || passaDoPedido_ || !duvida_->depoisDoSalto.isEmpty());
    }
    int conferir() const { return duvida_ && !respondido_ ? 0 : conferido_.nsr; } // the check now due
    FaixaNsr faixa(int nsr) const;
    int semPulados(int nsr) const;
    bool alemDoUltimo(int nsr) const { return nsr > opcoes_.ultimoNsr.value_or(Infinito - 1); }
    bool inteiro() const { return opcoes_.resposta == Resposta::AfdInteiro; }
    bool pontos() const { return opcoes_.numeracao == Numeracao::SoPontos; }

    QSqlDatabase db_;
    int idColetor_;
    Opcoes opcoes_;
    QList<FaixaNsr> faltantes_;  // places open when the run began
    QList<FaixaNsr> pulados_;    // runs recorded as skipped, in order: they take no line
    QSet<QByteArray> recusadas_; // punch-only numbering: lines refused before, passed over when sent again
    QHash<int, QByteArray> linhaRecusada_; // the line each refused place was refused with
    int lugar_ = 1;
    int unicosAte_ = 0;     // after a batch answered "no record": one NSR at a time up to here
    RegistroAFD ancora_;    // the highest record taken below the place (nsr 0: none)
    RegistroAFD conferido_; // the highest stored record, while the run has not seen it again
    QList<QByteArray> leiturasConferido_;
    QList<RegistroAFD> retidos_;        // taken before the check passed
    RegistroAFD prova_;                 // a record amid consecutive NSRs, asked from to learn passaDoPedido_
    QByteArray depoisDaProva_;          // the line after it in the answer it was found in
    bool desde1_ = false;               // whole-AFD answers have no anchor: asked whole
    std::optional<bool> passaDoPedido_; // whole-AFD answers start past the NSR asked
    std::optional<Duvida> duvida_;
    RegistroAFD copia_;       // a header or trailer line sent twice that takes no place at copia_.nsr
    bool respondido_ = false; // a request of this run was answered
    bool sujo_ = false;       // the exchange must be renewed before the next request
    int semResposta_ = 0;
    int tomados_ = 0;
    Estado estado_ = Estado::Andando;
    QString motivo_;
};
