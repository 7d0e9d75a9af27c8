#include "service/TServidorRepTCP.h"

#include "service/BancoServico.h"
#include "service/DespachanteEpoll.h"

#include <QAbstractEventDispatcher>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

int MaximoConexoesPadrao(int trabalhadores)
{
    constexpr int Alvo = 12000;
    constexpr int Reserva = 64;
    rlimit limite{};
    if (getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
        return Alvo;
    const auto livres = static_cast<long long>(limite.rlim_cur) - Reserva - 2LL * trabalhadores;
    return static_cast<int>(std::clamp<long long>(livres, 1, Alvo));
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
    banco_->adiaGravacoes([this] {
        if (!descarga_.isActive())
            descarga_.start(static_cast<int>(tempos_.esperaAlinhada(0)));
    });
}

TrabalhadorServico::~TrabalhadorServico() = default;

void TrabalhadorServico::recebe(qintptr descritor)
{
    auto* socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descritor)) {
        delete socket;
        --conexoes_;
        return;
    }
    auto* conexao = new TSockThread(socket, *banco_, log_, tempos_, portaria_, this);
    connect(conexao, &TSockThread::finalizada, this, [this] { --conexoes_; });
    conexao->inicia();
}

void TrabalhadorServico::encerra()
{
    const auto conexoes = findChildren<TSockThread*>(Qt::FindDirectChildrenOnly);
    for (TSockThread* conexao : conexoes)
        conexao->encerra();
    descarga_.stop();
    banco_->descarrega();
    banco_.reset();
}

TServidorRepTCP::TServidorRepTCP(ConfiguracaoServico configuracao, TemposServico tempos, int trabalhadores,
                                 QObject* parent)
    : QTcpServer(parent), configuracao_(std::move(configuracao)),
      log_(configuracao_.pastaSistema, configuracao_.debug, configuracao_.debugCom),
      tempos_(std::move(tempos)), portaria_(configuracao_.verificaIpRelogio)
{
    if (trabalhadores <= 0)
        trabalhadores = std::max(1, QThread::idealThreadCount());
    maximoConexoes_ =
        configuracao_.maximoConexoes > 0 ? configuracao_.maximoConexoes : MaximoConexoesPadrao(trabalhadores);
    for (int i = 0; i < trabalhadores; ++i) {
        auto* thread = new QThread;
        thread->setEventDispatcher(new DespachanteEpoll);
        auto* trabalhador = new TrabalhadorServico(i, configuracao_, log_, tempos_, portaria_);
        trabalhador->moveToThread(thread);
        thread->start();
        trabalhadores_.emplace_back(thread, trabalhador);
    }
    tmIniciaServico_.setSingleShot(true);
    connect(&tmIniciaServico_, &QTimer::timeout, this, [this] {
        setListenBacklogSize(4096);
        if (listen(endereco_, static_cast<quint16>(configuracao_.portaTcp)))
            emit escutando();
        else
            emit falhaEscuta(errorString());
    });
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
    for (auto& [thread, trabalhador] : trabalhadores_) {
        thread->wait();
        delete thread;
    }
    trabalhadores_.clear();
}

int TServidorRepTCP::conexoes() const
{
    int total = 0;
    for (const auto& par : trabalhadores_)
        total += par.second->conexoes();
    return total;
}

void TServidorRepTCP::incomingConnection(qintptr descritor)
{
    if (conexoes() >= maximoConexoes_) {
        ::close(static_cast<int>(descritor));
        if (!recusando_)
            log_.grava(QStringLiteral("CONEXAO"), QString(),
                       QStringLiteral("Conexões recusadas: limite de %1 conexões").arg(maximoConexoes_));
        recusando_ = true;
        return;
    }
    recusando_ = false;
    TrabalhadorServico* escolhido = nullptr;
    for (const auto& par : trabalhadores_)
        if (!escolhido || par.second->conexoes() < escolhido->conexoes())
            escolhido = par.second;
    if (!escolhido)
        return;
    escolhido->reserva();
    QMetaObject::invokeMethod(
        escolhido, [escolhido, descritor] { escolhido->recebe(descritor); }, Qt::QueuedConnection);
}
