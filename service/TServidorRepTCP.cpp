/*
 * Accepts connections in one thread and spreads them over worker threads, each with its own event
 * loop and database object. Start-up runs as a chain: a timer, a registry read in the first
 * worker, host name lookups, then listening. Each accepted descriptor passes the quota checks in
 * the listening thread and is posted to the worker with the fewest connections, which builds the
 * socket and its session. The threads talk through queued calls; the connection counters are
 * atomic, and the log and the gatekeeper object are shared by reference. Shutdown stops accepting
 * first, then ends the workers and waits for their threads.
 */
#include "service/TServidorRepTCP.h"

#include "core/util/Erros.h"
#include "service/BancoServico.h"
#include "service/DespachanteEpoll.h"
#include "service/ResolvedorNomes.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The descriptors a process may give its clock connections: its open-file limit less what
// the workers' database connections, the logs and the program need.
long long DescritoresLivres(int trabalhadores)
{
    // 64 descriptors are set aside for the process and two for each worker: a limit of 1024 with 8
    // workers leaves 1024 - 64 - 16 = 944.
    constexpr int Reserva = 64;
    rlimit limite{};
    // With no limit known the result is the largest int, so that the callers' own bound decides.
    if (getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<int>::max();
    return std::max(1LL, static_cast<long long>(limite.rlim_cur) - Reserva - 2LL * trabalhadores);
}

// Asks the system for the peer, as no QTcpSocket exists yet. A peer already gone makes
// getpeername() fail and gives a null address.
QHostAddress EnderecoDoPar(qintptr descritor)
{
    sockaddr_storage endereco{};
    socklen_t tamanho = sizeof(endereco);
    if (::getpeername(static_cast<int>(descritor), reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        return {};
    return QHostAddress(reinterpret_cast<const sockaddr*>(&endereco));
}

int QuantosTrabalhadores(int pedidos)
{
    return pedidos > 0 ? pedidos : std::max(1, QThread::idealThreadCount());
}

} // namespace

int MaximoConexoesPadrao(int trabalhadores)
{
    constexpr int Alvo = 12000;
    // 944 free descriptors give a cap of 944; 60000 give 12000.
    return static_cast<int>(std::min<long long>(DescritoresLivres(trabalhadores), Alvo));
}

int NaoIdentificadosPorIp(int configurado, int maximoConexoes)
{
    constexpr int Minimo = 64;
    if (configurado > 0)
        return configurado;
    // A cap of 12000 gives 3000, one of 100 gives 64 (a quarter would be 25), and one of 40 gives
    // 40. A configured value is returned as it is, even above the cap.
    return std::min(maximoConexoes, std::max(maximoConexoes / 4, Minimo));
}

int ParteEstranhos(int maximoConexoes)
{
    return std::max(1, maximoConexoes / 4);
}

int MaximoConexoes(int configurado, int trabalhadores)
{
    if (configurado <= 0)
        return MaximoConexoesPadrao(trabalhadores);
    return static_cast<int>(std::min<long long>(configurado, DescritoresLivres(trabalhadores)));
}

TrabalhadorServico::TrabalhadorServico(int numero, const ConfiguracaoServico& configuracao,
                                       const LogServico& log, const TemposServico& tempos,
                                       PortariaServico& portaria)
    : banco_(std::make_unique<BancoServico>(QStringLiteral("drennic%1").arg(numero),
                                            configuracao.parametros(), configuracao.agoraServidor())),
      log_(log), tempos_(tempos), portaria_(portaria)
{
    descarga_.setSingleShot(true);
    connect(&descarga_, &QTimer::timeout, this, [this] { banco_->descarrega(); });
    // The first request starts the timer; those made while it runs share its flush.
    // esperaAlinhada(0) waits up to the next common step, so the flush falls together with the
    // connections' own wake-ups.
    banco_->adiaGravacoes([this] {
        if (!descarga_.isActive())
            descarga_.start(static_cast<int>(tempos_.esperaAlinhada(0)));
    });
}

TrabalhadorServico::~TrabalhadorServico() = default;

// Runs as a queued call after reserva() has counted the connection, so each path must end in
// exactly one decrement: here on failure, otherwise through `finalizada`.
void TrabalhadorServico::recebe(qintptr descritor, CotaEnderecos::Vaga vaga, int prazoIdentificacaoMs)
{
    // Created here and not in the listening thread, because a socket's events are delivered in the
    // thread it belongs to.
    auto* socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descritor)) {
        delete socket;
        --conexoes_;
        return;
    }
    auto* conexao = new TSockThread(socket, *banco_, log_, tempos_, portaria_, this);
    conexao->ocupa(std::move(vaga));
    // Connected before inicia(), which can end the connection at once (no database, peer gone);
    // the count would otherwise never come down.
    connect(conexao, &TSockThread::finalizada, this, [this] { --conexoes_; });
    conexao->inicia();
    // Only after inicia(), which starts the identification timer: apressaIdentificacao() ignores a
    // timer that is not running. If inicia() ended the connection, the object still exists here,
    // as its deletion is deferred.
    if (prazoIdentificacaoMs > 0)
        conexao->apressaIdentificacao(prazoIdentificacaoMs);
}

void TrabalhadorServico::apressa(int ms, const QString& fonte)
{
    const auto conexoes = findChildren<TSockThread*>(Qt::FindDirectChildrenOnly);
    // Identified connections ignore the call and a timer that ends sooner is left alone, so
    // repeating it never extends a deadline.
    for (TSockThread* conexao : conexoes)
        if (fonte.isEmpty() || portaria_.fonteDoRelogio(conexao->Par()) == fonte)
            conexao->apressaIdentificacao(ms);
}

void TrabalhadorServico::atualizaCadastro()
{
    // After encerra() there is no database to read from.
    if (!banco_)
        return;
    try {
        portaria_.atualiza(*banco_);
    } catch (const ErroSistema& e) {
        portaria_.avisa(QStringLiteral("cadastro"),
                        QStringLiteral("Relógios cadastrados não lidos: ") + e.mensagem());
    }
}

// The order matters: each connection flushes the database object as it ends and holds a reference
// to it, so the connections go first, then the last flush, then the object itself.
void TrabalhadorServico::encerra()
{
    const auto conexoes = findChildren<TSockThread*>(Qt::FindDirectChildrenOnly);
    for (TSockThread* conexao : conexoes)
        conexao->encerra();
    descarga_.stop();
    banco_->descarrega();
    banco_.reset();
}

// The members are initialised in the order of their declaration, and the later ones read
// `configuracao_`, `tempos_` and `maximoConexoes_`, so these must stay declared ahead of them.
// Durations scale with `msPorSegundo`: at 1000 the registry's 60 seconds are 60000 ms, at 100 they
// are 6000 ms.
TServidorRepTCP::TServidorRepTCP(ConfiguracaoServico configuracao, TemposServico tempos, int trabalhadores,
                                 QObject* parent)
    : QTcpServer(parent), configuracao_(std::move(configuracao)),
      log_(configuracao_.pastaSistema, configuracao_.debug, configuracao_.debugCom),
      tempos_(std::move(tempos)), portaria_(configuracao_.verificaIpRelogio, configuracao_.pastaSistema,
                                            AvisosRecusa::JanelaMs * tempos_.msPorSegundo / 1000,
                                            CadastroSegundos * qint64{tempos_.msPorSegundo}),
      maximoConexoes_(MaximoConexoes(configuracao_.maximoConexoes, QuantosTrabalhadores(trabalhadores))),
      naoIdentificados_(NaoIdentificadosPorIp(configuracao_.naoIdentificadosPorIp, maximoConexoes_),
                        ParteEstranhos(maximoConexoes_))
{
    trabalhadores = QuantosTrabalhadores(trabalhadores);
    // Only a configured value that was cut down gets here; 0 takes the default without a warning.
    if (configuracao_.maximoConexoes > maximoConexoes_)
        portaria_.avisa(
            QStringLiteral("MAXCONEXOES"),
            QStringLiteral("MAXCONEXOES=%1 passa do que o limite de arquivos abertos permite: limite "
                           "de %2 conexões")
                .arg(configuracao_.maximoConexoes)
                .arg(maximoConexoes_));
    for (int i = 0; i < trabalhadores; ++i) {
        auto* thread = new QThread;
        // Must be set before start(), which would otherwise install Qt's own dispatcher.
        thread->setEventDispatcher(new DespachanteEpoll);
        auto* trabalhador = new TrabalhadorServico(i, configuracao_, log_, tempos_, portaria_);
        // The worker has no parent, as moveToThread() requires, and its timer, being a child,
        // moves along with it. From here on its methods run through queued calls, apart from the
        // atomic counter's.
        trabalhador->moveToThread(thread);
        thread->start();
        trabalhadores_.emplace_back(thread, trabalhador);
    }
    tmIniciaServico_.setSingleShot(true);
    // The clocks' addresses are known before the first peer comes.
    connect(&tmIniciaServico_, &QTimer::timeout, this,
            [this] { atualizaCadastro(&TServidorRepTCP::escuta); });
    connect(&cadastro_, &QTimer::timeout, this, [this] { atualizaCadastro(); });
    prazoResolucao_.setSingleShot(true);
    connect(&prazoResolucao_, &QTimer::timeout, this, &TServidorRepTCP::aposResolucao);
    retomaAceitacao_.setSingleShot(true);
    connect(&retomaAceitacao_, &QTimer::timeout, this, [this] {
        // There is no notifier before escuta() or after encerra().
        if (aceitacao_)
            aceitacao_->setEnabled(true);
    });
}

// Ends when the queue is empty, when the batch is used up or when accepting fails. Peers beyond
// the batch stay in the kernel's queue, for which the notifier fires again.
void TServidorRepTCP::aceita()
{
    // A bounded batch, so that the other events of the thread have their turn.
    for (int i = 0; i < LoteAceitacao; ++i) {
        // The flags are set in the same call: the socket never blocks the worker's loop, and a
        // child process started meanwhile does not inherit it.
        const int descritor =
            ::accept4(static_cast<int>(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descritor >= 0) {
            if (!naoAceitas_.isEmpty())
                portaria_.avisa(QStringLiteral("aceitacao"),
                                QStringLiteral("Conexões não aceitas por um momento: %1")
                                    .arg(std::exchange(naoAceitas_, QString())));
            incomingConnection(descritor);
            continue;
        }
        // Interrupted, or the peer left while queued: the next one is tried, at the cost of one
        // turn of the batch.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // No descriptor (or memory) left: the peers wait in the queue a moment (a second
        // of the service), so that the listener does not spin meanwhile. Logged once a
        // connection is accepted again: the log needs a descriptor too.
        if (naoAceitas_.isEmpty())
            naoAceitas_ = QString::fromLocal8Bit(std::strerror(errno));
        aceitacao_->setEnabled(false);
        // At least 1 ms, however short the service's second is set.
        retomaAceitacao_.start(std::max(1, PausaAceitacaoMs * tempos_.msPorSegundo / 1000));
        return;
    }
}

TServidorRepTCP::~TServidorRepTCP()
{
    encerra();
}

void TServidorRepTCP::inicia(int atrasoMs, const QHostAddress& endereco)
{
    endereco_ = endereco;
    tmIniciaServico_.start(atrasoMs);
}

void TServidorRepTCP::encerra()
{
    tmIniciaServico_.stop();
    cadastro_.stop();
    prazoResolucao_.stop();
    // A lookup answered after this finds nothing to run, so it cannot start listening again.
    aposResolucao_ = nullptr;
    retomaAceitacao_.stop();
    // The notifier goes before close() closes the descriptor it watches.
    aceitacao_.reset();
    close();
    // Every worker ends at once, each after the event it is serving (a batch is stored
    // whole or not at all): its loop leaves the sockets that are ready for later and
    // runs the end first; then its thread ends.
    for (auto& [thread, trabalhador] : trabalhadores_) {
        if (QAbstractEventDispatcher* laco = thread->eventDispatcher())
            laco->interrupt();
        QMetaObject::invokeMethod(
            trabalhador,
            [t = trabalhador] {
                t->encerra();
                t->deleteLater(); // deleted as its thread finishes
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
    }
    // A second loop, so that the workers end side by side and the wait lasts about as long as the
    // slowest one, not the sum of them all. The workers delete themselves; just the threads are
    // deleted here.
    for (auto& [thread, trabalhador] : trabalhadores_) {
        thread->wait();
        delete thread;
    }
    // The empty list marks the service as ended for atualizaCadastro() and escuta(), and makes a
    // second call, such as the destructor's, harmless.
    trabalhadores_.clear();
}

// A snapshot: workers may lower their counts while it is summed, but only the listening thread
// raises them. Connections still on their way to a worker are included.
int TServidorRepTCP::conexoes() const
{
    int total = 0;
    for (const auto& par : trabalhadores_)
        total += par.second->conexoes();
    return total;
}

void TServidorRepTCP::atualizaCadastro(void (TServidorRepTCP::*depois)())
{
    if (trabalhadores_.empty())
        return;
    TrabalhadorServico* trabalhador = trabalhadores_.front().second;
    // Ended workers run nothing more, and an object being deleted drops the events
    // posted to it: `depois` runs only while the service runs.
    QMetaObject::invokeMethod(
        trabalhador,
        [this, trabalhador, depois] {
            trabalhador->atualizaCadastro();
            // Posted back, because `consultando_` and the timers belong to this object's thread.
            // `this` is still alive, as encerra() waits for the workers' threads.
            QMetaObject::invokeMethod(
                this, [this, depois] { resolveNomes(depois); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TServidorRepTCP::resolveNomes(void (TServidorRepTCP::*depois)())
{
    // A name still being looked up since the last time is not asked again.
    const QStringList nomes = portaria_.nomes();
    for (const QString& nome : nomes) {
        if (consultando_.contains(nome))
            continue;
        consultando_.insert(nome);
        ConsultaNome(nome, this, [this, nome](const QList<QHostAddress>& enderecos) {
            consultando_.remove(nome);
            portaria_.resolvido(nome, enderecos);
            // The last answer releases the step that waits; after a periodic refresh there is none
            // and nothing runs.
            if (consultando_.isEmpty())
                aposResolucao();
        });
    }
    if (!depois)
        return;
    aposResolucao_ = depois;
    if (consultando_.isEmpty())
        aposResolucao();
    else
        prazoResolucao_.start(tempos_.prazoResolucaoMs);
}

// Reached from the last answer or from the deadline. The step is cleared before it runs, so
// whichever comes second does nothing.
void TServidorRepTCP::aposResolucao()
{
    prazoResolucao_.stop();
    if (const auto depois = std::exchange(aposResolucao_, nullptr))
        (this->*depois)();
}

void TServidorRepTCP::escuta()
{
    if (trabalhadores_.empty())
        return;
    // Takes effect only when set before listen(). Many clocks may reconnect together and wait in
    // this queue; the system may cap its length lower.
    setListenBacklogSize(4096);
    if (!listen(endereco_, static_cast<quint16>(configuracao_.portaTcp))) {
        emit falhaEscuta(errorString());
        return;
    }
    // Accepted here, not by QTcpServer, which tries again at once when no
    // descriptor is left.
    pauseAccepting();
    aceitacao_ = std::make_unique<QSocketNotifier>(socketDescriptor(), QSocketNotifier::Read);
    connect(aceitacao_.get(), &QSocketNotifier::activated, this, &TServidorRepTCP::aceita);
    // The periodic refresh starts only once listening works; the first read was made on the way
    // here.
    cadastro_.start(CadastroSegundos * tempos_.msPorSegundo);
    emit escutando();
}

// The raw descriptor is closed directly, since no socket object owns it yet.
void TServidorRepTCP::recusa(qintptr descritor, const QString& chave, const QString& motivo, int relogio)
{
    ::close(static_cast<int>(descritor));
    portaria_.avisa(chave, motivo, relogio);
}

// Checks in turn the source's share, the strangers' part and the connection cap, then picks a
// worker. `vaga` stays a local until the hand-over, so a refusal drops it on return.
void TServidorRepTCP::incomingConnection(qintptr descritor)
{
    const QHostAddress par = EnderecoDoPar(descritor);
    const QString relogio = portaria_.fonteDoRelogio(par);
    const bool doRelogio = !relogio.isEmpty();
    const QString chave = CotaEnderecos::Fonte(par, relogio);
    // A refusal of a clock's address names its clock and counts as that clock's.
    const PortariaServico::Fonte fonteRelogio =
        doRelogio ? portaria_.relogioDaFonte(relogio) : PortariaServico::Fonte{};
    const QString doRelogioTexto =
        doRelogio ? QStringLiteral(" (endereço do %1)").arg(fonteRelogio.texto) : QString();
    CotaEnderecos::Recusa recusada = CotaEnderecos::Recusa::Nenhuma;
    bool despejou = false;
    CotaEnderecos::Vaga vaga = naoIdentificados_.entra(par, relogio, recusada, &despejou);
    // Words for the log: a key equal to the peer's address text means that address alone, another
    // key of a clock means the clock's addresses, and the rest are networks.
    const QString fonte = chave == TextoEndereco(par) ? QStringLiteral("deste endereço")
                          : doRelogio                 ? QStringLiteral("dos endereços de ") + chave
                                                      : QStringLiteral("da rede ") + chave;
    if (recusada == CotaEnderecos::Recusa::Endereco) {
        recusa(descritor, QStringLiteral("parcela|") + chave,
               QStringLiteral("Conexão de %1 recusada: %2 conexões %3 ainda sem identificação "
                              "(MAXNAOIDENTIFICADOSPORIP)%4")
                   .arg(TextoEndereco(par))
                   .arg(naoIdentificados_.porEndereco())
                   .arg(fonte, doRelogioTexto),
               fonteRelogio.idColetor);
        return;
    }
    if (despejou)
        portaria_.avisa(
            QStringLiteral("cede|") + chave,
            QStringLiteral("Conexão de %1: %2 conexões %3 ainda sem identificação "
                           "(MAXNAOIDENTIFICADOSPORIP); a que esperava havia mais tempo é encerrada%4")
                .arg(TextoEndereco(par))
                .arg(naoIdentificados_.porEndereco())
                .arg(fonte, doRelogioTexto),
            fonteRelogio.idColetor);
    if (recusada == CotaEnderecos::Recusa::Estranhos) {
        // One key for all strangers: refusals from many addresses share one throttled warning
        // instead of filling the log with one each.
        recusa(descritor, QStringLiteral("estranhos"),
               QStringLiteral("Conexão de %1 recusada: %2 conexões ainda sem identificação de endereços "
                              "sem relógio cadastrado (um quarto de MAXCONEXOES)")
                   .arg(TextoEndereco(par))
                   .arg(naoIdentificados_.parteEstranhos()));
        return;
    }
    // At the cap a peer from a clock's address takes a stranger's place (one already
    // being closed, or the one that waited longest).
    const int conexoes = this->conexoes();
    // `conexoes` does not count this peer yet. With a cap of 1000, 1000 connections and one of
    // them being evicted, 999 is below the cap and a clock's peer enters. Only if no place is
    // being vacated does despejaEstranho() run, so the test order keeps it from closing more
    // strangers than needed. The total may pass the cap until the evicted one has ended.
    const bool cheio = conexoes >= maximoConexoes_ &&
                       !(doRelogio && (conexoes - naoIdentificados_.despejando() < maximoConexoes_ ||
                                       naoIdentificados_.despejaEstranho()));
    if (cheio) {
        recusa(descritor, doRelogio ? QStringLiteral("limite|") + chave : QStringLiteral("limite"),
               QStringLiteral("Conexão de %1 recusada: limite de %2 conexões (MAXCONEXOES)%3")
                   .arg(TextoEndereco(par))
                   .arg(maximoConexoes_)
                   .arg(doRelogioTexto),
               fonteRelogio.idColetor);
        return;
    }
    TrabalhadorServico* escolhido = nullptr;
    // Among equal counts the earliest worker wins.
    for (const auto& [thread, trabalhador] : trabalhadores_)
        if (!escolhido || trabalhador->conexoes() < escolhido->conexoes())
            escolhido = trabalhador;
    if (!escolhido)
        return;
    // Near the cap, or the strangers' part, a peer has a short while to identify, and so
    // have those waiting; near its share, so have those of a clock's address.
    const int parte = naoIdentificados_.parteEstranhos();
    // Near means the last tenth: with a cap of 12000, from the 10800th connection on, or from 2700
    // strangers when their part is 3000.
    const bool perto = conexoes + 1 >= maximoConexoes_ - maximoConexoes_ / 10 ||
                       naoIdentificados_.estranhos() >= parte - parte / 10;
    const int parcela = naoIdentificados_.porEndereco();
    const bool pertoDaParcela = doRelogio && naoIdentificados_.ocupadas(chave) >= parcela - parcela / 10;
    // Travels with the connection because the calls apressa() posts reach the workers before this
    // one does, when it is not yet among their children.
    const int prazo = perto || pertoDaParcela ? tempos_.prazoIdentificacaoCurtoMs : 0;
    if (perto)
        apressa(prazo);
    else if (pertoDaParcela)
        apressa(prazo, chave);
    // Counted now and not on arrival, so that the next peer of the same batch sees it in the cap
    // and in the choice of worker.
    escolhido->reserva();
    // The posted call owns the place, which thus stays taken while the call waits in the worker's
    // queue.
    auto guardada = std::make_shared<CotaEnderecos::Vaga>(std::move(vaga));
    QMetaObject::invokeMethod(
        escolhido,
        [escolhido, descritor, guardada, prazo] {
            escolhido->recebe(descritor, std::move(*guardada), prazo);
        },
        Qt::QueuedConnection);
}

void TServidorRepTCP::apressa(int prazo, const QString& fonte)
{
    // Keeps the table bounded; the only cost of clearing it is that the workers may be told again
    // early.
    if (apressadoHa_.size() > AvisosRecusa::Chaves) // a clock's addresses of long ago
        apressadoHa_.clear();
    QElapsedTimer& apressadoHa = apressadoHa_[fonte];
    // A new source has an invalid timer and passes at once. Within `prazo` of the last notice
    // nothing is sent: the peers there then were told, and later ones bring their own short
    // deadline.
    if (apressadoHa.isValid() && !apressadoHa.hasExpired(prazo))
        return;
    apressadoHa.start();
    for (const auto& [thread, trabalhador] : trabalhadores_)
        QMetaObject::invokeMethod(
            trabalhador, [t = trabalhador, prazo, fonte] { t->apressa(prazo, fonte); }, Qt::QueuedConnection);
}
