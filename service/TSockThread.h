#pragma once

#include "drivers/henry/prisma/PacotePrisma.h"
#include "service/BancoServico.h"
#include "service/CotaEnderecos.h"
#include "service/DataHoraServico.h"
#include "service/LogServico.h"
#include "service/PortariaServico.h"
#include "service/QuadrosRecebidos.h"
#include "service/RetornoServico.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class ColaboradoresServico;
class ColetaServico;
class DigitaisServico;
class QTcpSocket;

// Digits of the reply code in a clock's answers.
inline constexpr int DigitosCodigo = 3;

// Timings of a clock connection; tests shorten them.
struct TemposServico
{
    int silencioMs = 30000; // no byte while a request is outstanding: back to idle
    QString tempoSincronismo = QStringLiteral("00:00:20"); // interval until the first AFD cycle
    int primeiraEsperaRC = 1000;                           // unidentified: wait before the next RC, doubling
    std::function<QDateTime()> agora = &DataHoraServico::AgoraLocal; // the computer's time
    int msPorSegundo = 1000;                                         // length of a second of the interval
    int prazoIdentificacaoMs = 60000;     // a peer not identified by then is closed
    int prazoIdentificacaoCurtoMs = 5000; // the same, near the connection cap
    int prazoResolucaoMs = 5000;          // the host name where a clock is: looked up within
    int idaEVoltaMinimaMs = 10;           // a peer's answer to RC may take at least that to arrive
    // Clocks that connect together (a restart of the service) are spread by their
    // idcoletor: the first cycle of each task starts up to this fraction of the company's
    // interval later (so every clock is collected within one interval), and the second
    // the rest of the clock's share of the whole interval later, so that from then on the
    // cycles of all clocks fall evenly over the interval.
    double espalhamento = 0.5;

    // `espera` made to end on the next multiple of SegundosPorPasso seconds of the machine's
    // monotonic clock, which every thread shares: the connections and the writes of a
    // worker due within that span wake it once, and their requests and answers go together.
    qint64 esperaAlinhada(qint64 espera) const;
    static constexpr int SegundosPorPasso = 2;
};

// One clock connection of the service, served on its worker's thread: it identifies
// the clock (RC) and serves it only when the answer's MAC is its row's (where the row holds
// one) and the portaria admits the peer (its address, one session per clock: while the clock
// has a live session, that one is asked first); a number no row holds is refused and logged
// once a minute per address; a peer not identified within its deadline is closed. A peer
// asked RC keeps its place until its answer has had a round trip to arrive. An admitted
// clock that leaves a request unanswered is logged and its connectivity marked 'FALHA'
// until it answers again. Then it runs the periodic tasks A
// to E on their deadlines, one request outstanding at a time. Bytes are read as they arrive; a frame is taken
// only when its length, checksum and ETX hold and it answers the request outstanding; bytes that cannot start
// a frame are dropped, so the buffer never passes one whole frame, nor one identification answer before the
// peer is admitted (a peer that announces more is closed). Timers serve the deadlines and the silence rule
// (bytes already waiting are read before a request is given up); an error escaping an event ends the
// connection. The debug log of the connection is bounded (CotaLog): small before the clock is identified,
// when its lines go to "log.txt" within the share of all such peers. The object deletes itself once the
// connection ends. A peer not yet admitted may send, for each RC it was asked, what
// an identification answer may hold (QuadrosRecebidos::MaiorIdentificacao); past that
// it is closed. A clock may send bytes that are not the answer asked (dropped bytes,
// frames not expected) up to LixoPorMinuto a minute; past that its connection is closed
// and it calls again. Both are refusals, logged whatever the debug setting.
class TSockThread : public QObject
{
    Q_OBJECT
public:
    enum Tarefa
    {
        Colaboradores,    // A
        AFD,              // B
        DataHora,         // C
        RecolherDigitais, // D
        EnviarDigitais,   // E
        TotalTarefas
    };
    // A periodic task: started when due while idle; true when it sent a request.
    using TarefaPeriodica = std::function<bool(TSockThread&)>;
    // The handler of the answer (its whole payload) to a request of a task.
    using TratadorResposta = std::function<void(const QByteArray& payload)>;

    // Takes `socket` (connected) over; `banco` is the worker's connection.
    TSockThread(QTcpSocket* socket, BancoServico& banco, const LogServico& log, const TemposServico& tempos,
                PortariaServico& portaria, QObject* parent = nullptr);
    ~TSockThread() override;

    // Tasks A (employees), B (AFD), C (clock time), D and E (templates) are built in;
    // tests replace them.
    void defineTarefa(Tarefa tarefa, TarefaPeriodica executa);
    void defineResposta(Comando comando, TratadorResposta trata);
    // Checks the database and starts serving; without a database the connection is closed.
    void inicia();

    int IdEmpresa() const { return idEmpresa_; }
    int IdColetor() const { return idColetor_; }
    const QString& NumeroREP() const { return numeroREP_; }
    const QString& TempoSincronismo() const { return tempoSincronismo_; }
    qsizetype tamanhoRecepcao() const { return recepcao_.tamanho(); }

    // "[" + code + "] " + text. While the request outstanding is a collection (RQ, RR,
    // RD), a code above 1 also writes the clock's 'FALHA' rows.
    QString MensagemRetorno(int codigo);
    void GravaLog(const QString& mensagem) const;
    // The same line whatever the debug setting (a collection cycle cut short), bounded.
    void GravaLogSempre(const QString& mensagem) const;
    // A record the collection refused or NSRs it recorded as skipped: to the debug log, and
    // to the program's log whatever the debug setting (bounded, once per `chave`).
    void AvisaRecusa(const QString& chave, const QString& mensagem);
    // The debug log is on: a line that costs work to build is built only then.
    bool Registrando() const { return log_.ativo(); }
    void GravaLogUsuario(int idColaborador, const QString& acao, bool ok, const QString& motivo);
    QString NomeComando() const { return ::NomeComando(comandoAtual_); }
    // Sends a request payload; `comando` is the state until its answer or the silence.
    // The answer is the first frame of the request's command (Prisma::Pedido::De the
    // payload); any other is dropped.
    void EnviaRequisicao(Comando comando, const QByteArray& payload);
    // Frames of the command `comando` (as in a request text: "RR") dropped so far because
    // no request of that command was waiting: late or repeated answers. Counted for the
    // commands this connection has asked.
    quint64 NaoPedidas(const QByteArray& comando) const
    {
        const auto pedida = naoPedidas_.find(comando);
        return pedida == naoPedidas_.end() ? 0 : pedida->second;
    }
    // The request outstanding was sent before on this connection and given up without an
    // answer (the silence rule), and not answered since: its answer may be the late one
    // to that send.
    bool RequisicaoReenviada() const { return reenviada_; }
    // How long a request waits for its answer (TemposServico::silencioMs at first); a new
    // value applies to the request outstanding from now.
    int PrazoRespostaMs() const { return timerSilencio_.interval(); }
    void DefinePrazoResposta(int ms) { timerSilencio_.setInterval(ms); }
    // Reads the interval of the clock's company (start of an AFD cycle).
    void AbreTempoSincronismo();
    bool FiltraMesmaEmpresa() const { return filtraMesmaEmpresa_; }
    // Closes the connection; the object deletes itself later.
    void encerra();
    // The live session of the clock, asked because the clock identified on another
    // connection: a request (RC when idle) must be answered within PrazoSondaMs, or this
    // session ends and the other takes its place (PortariaServico::sondada).
    void sonda();
    // Waiting for the live session of its clock: that one answered, this one ends.
    void encerraPorSessaoAtiva();
    // Waiting for the live session of its clock: that one is gone, this one is served.
    void sessaoCedida();
    // The clock's row was found and the portaria admitted the peer.
    bool Admitido() const { return admitido_; }
    const QHostAddress& Par() const { return par_; }
    // The place the peer holds in its address's share until it is admitted; from its first
    // identification request on, it may be given to another (despejada).
    void ocupa(CotaEnderecos::Vaga vaga) { vaga_ = std::move(vaga); }
    // Not identified yet: closed within `ms` at the latest.
    void apressaIdentificacao(int ms);
    // Its place is given to another peer: closed unless admitted meanwhile (with what the
    // peer sent already).
    void despejada();

    static constexpr qint64 LixoPorMinuto = 8 * QuadrosRecebidos::MaiorQuadro;
    // Seconds a live session's clock has to answer when another connection identifies as
    // it; never less than SondaMinimaMs, which a loaded machine may take.
    static constexpr int SegundosSonda = 3;
    static constexpr int SondaMinimaMs = 500;
    // A peer asked RC keeps its place until its answer has had a round trip to arrive:
    // twice the round trip the kernel measured, at least TemposServico::idaEVoltaMinimaMs,
    // at most this.
    static constexpr int IdaEVoltaMaximaMs = 1000;

    // For the tasks: the chain of requests ended, back to idle.
    void FimDaTarefa();
    // The task's deadline: now + the interval.
    void AdiaPrazo(Tarefa tarefa);
    QDateTime Agora() const { return tempos_.agora(); }
    // The scheduler's pass: the tasks of one pass run one after the other, with no event
    // between them.
    quint64 Passagem() const { return passagem_; }
    // Milliseconds until the task falls due, on the connection's clock (negative: overdue).
    qint64 Prazo(Tarefa tarefa) const { return prazos_[tarefa] - agora(); }
    BancoServico& Banco() { return banco_; }
    PortariaServico& Portaria() { return portaria_; }

signals:
    void finalizada();

private:
    // Runs the handler of an event of the connection; an error escaping it ends the
    // connection.
    void evento(void (TSockThread::*trata)());
    void leBytes();
    // Logs what the buffer dropped; a peer not yet admitted that sent more than an
    // identification answer is closed.
    void descartados();
    // Count bytes received before admission, and bytes not asked for of an admitted
    // clock; false (the connection is closed) when they pass what the peer may send.
    bool cabeSemAdmissao(qint64 bytes);
    bool cabeLixo(qint64 bytes);
    void trataQuadro(const QByteArray& payload, const QByteArray& quadro);
    void TrataResposta(const QByteArray& payload);
    void respostaIdentificacao(const QByteArray& dados);
    // The clock of the row found may be served from this peer; otherwise the
    // connection is closed, or, while the clock's host name is looked up, the answer
    // `resposta` waits to be taken again.
    bool admite(const BancoServico::Relogio& relogio, const QByteArray& resposta);
    void resolve(const QString& nome, const QByteArray& resposta);
    void resolvido(const QString& nome, const QList<QHostAddress>& enderecos, const QByteArray& resposta);
    void espalhaPrimeiroCiclo();
    void semIdentificacao();
    void fimDaSonda(bool respondeu);
    // An admitted clock left the request outstanding unanswered: logged, and its
    // connectivity marked 'FALHA' until it answers again.
    void semResposta();
    // The RC answer's MAC is the row's (where the row holds one); otherwise logged.
    bool macConfere(const BancoServico::Relogio& relogio, const std::optional<QString>& mac);
    void RecebeConfiguracoes();
    void silencio();
    void proximoPasso();
    void agenda();
    void voltaOcioso();
    qint64 agora() const { return relogio_.elapsed(); }
    qint64 intervaloMs() const;
    qint64 folgaMs() const;
    void defineTempoSincronismo(const QString& tempo);

    QTcpSocket* socket_;
    BancoServico& banco_;
    const LogServico& log_;
    TemposServico tempos_;
    PortariaServico& portaria_;
    QHostAddress par_;
    mutable CotaLog cota_;
    bool admitido_ = false;
    QuadrosRecebidos recepcao_;
    int comandoAtual_ = CMD_RECEBESINAL;
    Prisma::Pedido pedido_;
    std::map<QByteArray, quint64> naoPedidas_; // by command asked: its frames dropped
    QByteArray requisicao_;                    // the payload of the request outstanding
    QList<QByteArray> semResposta_;            // requests given up without an answer, the latest last
    bool reenviada_ = false;
    bool ativa_ = true;
    bool encerrada_ = false;
    bool registraFalhas_ = false;
    QString numeroREP_;
    QString numeroAdmitido_; // of the row the peer was admitted as: names its debug log
    int idColetor_ = 0;
    int idEmpresa_ = 0;
    bool filtraMesmaEmpresa_ = false;
    QString tempoSincronismo_;
    qint64 sincronismoMs_ = 0; // tempoSincronismo_ read, so that the text is parsed once
    bool intervaloLido_ = false;
    std::optional<int> intervaloEmpresa_;
    std::optional<int> minutosSincronismo_; // whence tempoSincronismo_, once read
    QElapsedTimer relogio_;
    std::array<qint64, TotalTarefas> prazos_{};
    // The delay each deadline move of a task adds: the rest of the spreading during the
    // task's first cycle, nothing after.
    std::array<qint64, TotalTarefas> restoEspalhamento_{};
    std::array<bool, TotalTarefas> iniciada_{};
    qint64 restoSegundoCiclo_ = 0;
    std::array<TarefaPeriodica, TotalTarefas> tarefas_;
    std::array<TratadorResposta, CMD_ENVIADIGITAIS + 1> respostas_;
    QTimer timerSilencio_;
    QTimer timerPasso_;
    QTimer timerIdentificacao_;
    int consulta_ = -1; // the host name lookup running
    CotaEnderecos::Vaga vaga_;
    qint64 respostaRCAte_ = 0; // the answer to the RC sent last may arrive until then
    bool despejada_ = false;   // its place was given to another: closed once not identified
    int idDisputa_ = 0;        // the clock whose live session is asked for this one
    QByteArray respostaEmDisputa_;
    QTimer timerSonda_;
    bool sondando_ = false;
    bool calada_ = false; // the clock left a request unanswered, and answered none since
    qint64 recebidosSemAdmissao_ = 0;
    int perguntasRC_ = 0;
    CotaLog lixo_;
    qint64 esperaRC_ = 0;
    quint64 passagem_ = 0;
    bool emAgenda_ = false;
    std::unique_ptr<ColaboradoresServico> colaboradores_;
    std::unique_ptr<ColetaServico> coleta_;
    std::unique_ptr<DataHoraServico> dataHora_;
    std::unique_ptr<DigitaisServico> digitais_;
};
