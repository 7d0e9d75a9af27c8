#pragma once

#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistroRecebido.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>

// One run of the collection of a clock's AFD records: the one place where what a clock
// sent becomes a stored record, a refused one or a run of NSRs its numbering skipped.
//
// Places. The next place n is the first NSR neither stored (tbafd) nor decided
// (tbafdrecusado). A line is taken as NSR n only when it says n, is a well-formed record
// of its layout and stands in place n: the first line of an answer to "records from n"
// stands in place n, each next line in the place after; lines past the count asked are
// not read. A line byte for byte equal to the line taken just before it (sent twice)
// takes no place. Where the clock announced
// its last NSR for this collection, a line standing past it is a punch made during the
// collection: it is left for the next run, without a word.
//
// Doubts. Anything else met at place n is a doubt: "no record" (code 113, an empty batch,
// Prisma's 28 with records missing) for a one-record request at n, a line whose number is
// not n, a line that is no well-formed record, a reply that does not answer the request
// as sent. At the first doubt the run stops: what it took before n is handed over, and
// the collector ends its connection (or cycle) so that no late reply reaches another
// request; the next run asks from n on a fresh one. The doubt waits in tbafdduvida, one
// row per clock (the NSR, the runs stopped there, each distinct form seen there), shared
// by every program that collects the clock.
//
// Decisions. Only a run that meets at n a form already seen there decides, once:
//  - a line (the same bytes): a line that says m > n followed in the same answer by a
//    line saying m + 1 shows that the clock's numbering skipped n to m - 1 (within the
//    announced last NSR): those NSRs are recorded as skipped in one row and the line is
//    taken in place m; any other line is refused in place n (bytes to the refused-record
//    file and tbafdrecusado, told once);
//  - "no record": the NSRs from n to the one before the next record the clock holds are
//    recorded as skipped in one row. That record is searched for one record at a time:
//    n + 1, n + 2, n + 4, ... up to the announced last NSR (a place stored or decided
//    past n ends the search there: that record the clock holds), then the NSRs below the
//    one found that were not asked, in order; the record found is read in its place and
//    the run goes on past it. A search
//    that meets anything but "no record" or a line saying the NSR asked, that finds
//    nothing, or in which a request was resent (a late "no record" carries no NSR and
//    could answer another probe), decides nothing: the run stops there.
// A doubt met again in another form counts a run; the fifth run stopped at n refuses n
// with every line seen there kept, and goes on. Taking or deciding place n drops the
// doubt row. Without an announced last NSR, "no record" ends the run: the clock's records
// end there.
//
// A run that fails otherwise (no reply, the connection lost) keeps what it took and
// decides nothing; interrompida() gives its message.
//
// Use: proximo() says what to ask; the collector sends it and hands in what arrived for
// it (linhas(), semRegistro() or naoResponde()); it stores the records each call returns,
// records the notices, and asks proximo() again until it gives none: then the run ended
// (concluida()) or stopped (parada()). A clock that sends its whole AFD at once hands it
// to afd() instead. Not thread-safe; one object per run. Every call that touches the
// database throws ErroBanco (ErroArquivo for the refused-record file); the run is then
// over: store what was handed over before and report the failure.
class RodadaColeta
{
public:
    // How the clock numbers its records. Continua: every NSR is a record the clock can
    // send (Henry family, Control iD, iDClass). SoPontos: the clock sends its punches only
    // and the NSRs between them are its other records (Dimep): a line is taken when it is
    // well-formed and says an NSR at or above the place (one past the last NSR stored or
    // decided) and within the announced last; lines below the place are passed over while
    // their NSRs rise (sent again); a line whose NSR does not rise over the line before it
    // is a doubt at the place. Nothing is ever recorded as skipped.
    enum class Numeracao
    {
        Continua,
        SoPontos,
    };

    struct Opcoes
    {
        // The last NSR the clock announced for this collection; none where it announces
        // none (an AFD sent whole): then no place lies past it.
        std::optional<int> ultimoNsr;
        int tamanhoLote = 50; // records asked per batch
        RegistroSemTipo semTipo = RegistroSemTipo::Recusado;
        Numeracao numeracao = Numeracao::Continua;
        // The refused-record file; empty: ArquivoRecusados(idColetor).
        QString arquivoRecusados;
    };

    // Reads the places (NsrsFaltantes) and the clock's doubt. `db` is used for every
    // read and write of the run. Throws ErroBanco.
    RodadaColeta(QSqlDatabase db, int idColetor, Opcoes opcoes);

    // What to ask next: `quantidade` records from NSR `nsr` (1 for a probe of the search
    // or for the one-record re-ask after a batch answered "no record"). None: the run has
    // ended or stopped.
    struct Pedido
    {
        int nsr = 0;
        int quantidade = 0;
        bool operator==(const Pedido&) const = default;
    };
    std::optional<Pedido> proximo() const;

    // What one answer gives the collector: the records to store now, in NSR order, and the
    // notices of what it decided (refused records, skipped NSRs), for the operator or log.
    struct Leitura
    {
        QList<RegistroAFD> registros;
        QStringList avisos;
    };

    // The answer to proximo() with lines (the records of the reply, in order; empty lines
    // are passed over). `reenviado`: the request was sent more than once before this
    // answer came (the exchange says so). An answer with no line is semRegistro().
    Leitura linhas(const QList<QByteArray>& linhas, bool reenviado);
    // The answer to proximo() says the clock has no record (113, an empty batch, 28).
    Leitura semRegistro(bool reenviado);
    // What came does not answer proximo() as sent (another command, a reply a protocol
    // layer could read but not match): a doubt at the place asked. `motivo` says what came.
    void naoResponde(const QString& motivo);
    // A clock that sends its AFD whole (Control iD 671, iDClass): the lines of its answer,
    // header, trailer and what follows it included, where the first record line stands in
    // place `inicio`, the NSR the answer was asked from (1 for the whole AFD). Places
    // stored or refused before take their line and pass it (a line that does not say such
    // a place shows an answer that does not start where asked: a doubt at the next place);
    // a run of NSRs recorded as skipped takes no line. Lines are read to the first doubt.
    Leitura afd(const QList<QByteArray>& linhas, int inicio);

    // Every place up to the announced last NSR is taken or decided (an AFD sent whole:
    // its answer was read to its end without a doubt).
    bool concluida() const;

    struct Parada
    {
        int nsr = 0;
        QString motivo; // why, for the message
    };
    // Where the run stopped at a doubt; none while it runs, or when it ended.
    const std::optional<Parada>& parada() const { return parada_; }
    // "<k> registros gravados; a coleta parou no NSR <n>: <motivo>; a próxima coleta
    // pergunta de novo." for a stopped run; empty otherwise.
    QString mensagemParada() const;
    // For a run that failed otherwise (`motivo`, e.g. "TIMEOUT - Sem resposta"):
    // "<motivo>. <k> registros gravados; a próxima coleta continua do NSR <n>."
    QString interrompida(const QString& motivo) const;

    // Records handed over by this run so far (k above).
    int tomados() const { return tomados_; }
    // The next place: the first NSR not taken nor decided.
    int lugar() const { return lugar_; }

private:
    struct Duvida
    {
        int nsr = 0;
        int rodadas = 0;       // runs stopped at `nsr`
        QStringList vistos;    // each distinct form seen there
    };
    enum class Fase
    {
        Lotes, // batches (or one record at a time) from the next place
        Busca, // probes past the place of a "no record" met twice
        Volta, // the NSRs below the record found that were not asked, in order
    };

    void leLinhas(const QList<QByteArray>& linhas, int inicio, int ate, Leitura& leitura);
    Leitura lePontos(const QList<QByteArray>& linhas);
    Leitura sondaRespondida(const std::optional<QByteArray>& linha, bool reenviado);
    void proximaSonda(Leitura& leitura);
    void pula(Leitura& leitura);
    void toma(const RegistroAFD& r, Leitura& leitura);
    void decidido(const FaixaNsr& faixa, const QByteArray& linha, const QString& motivo, QStringList& avisos);
    void avanca(int desde);
    bool decide(const QString& forma) const;
    void para(const QString& motivo);
    void paraNaBusca(const QString& motivo);
    void paraComDuvida(const QString& forma, const QString& motivo, QStringList& avisos);
    void gravaDuvida();
    void apagaDuvida();
    int proximoLugar(int desde) const;
    int fimDaFaixa(int nsr) const;
    bool faltante(int nsr) const;
    bool recusadoComLinha(int nsr) const;
    int semPulados(int nsr) const;
    bool alemDoUltimo(int nsr) const;

    QSqlDatabase db_;
    int idColetor_;
    Opcoes opcoes_;
    QList<FaixaNsr> faltantes_; // places neither stored nor decided when the run began
    QList<FaixaNsr> pulados_;   // runs recorded as skipped (they take no line)
    QList<FaixaNsr> comLinha_;  // places refused with the line that stood there
    Fase fase_ = Fase::Lotes;
    int lugar_ = 1;
    int unicosAte_ = 0;   // after a batch answered "no record": one record at a time up to here
    int sonda_ = 0;       // the NSR the search asked last
    int origemBusca_ = 0; // the place of the "no record" searched past
    int encontrado_ = 0;  // the record the search found
    QByteArray linhaEncontrada_; // its line, as the probe brought it
    std::set<int> vazios_; // probes answered "no record"
    bool reenvioRecente_ = false; // a request resent since the last batch of lines
    bool temUltimaLinha_ = false;
    QByteArray ultimaLinha_; // the line taken (or passed in its place) last
    int tomados_ = 0;
    std::optional<Parada> parada_;
    bool concluida_ = false;
    std::optional<Duvida> duvida_;
};
