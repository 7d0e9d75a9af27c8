#include "service/TServidorRepTCP.h"

#include "service/BancoServico.h"

#include <QTcpSocket>
#include <QThread>

TrabalhadorServico::TrabalhadorServico(int numero, const ConfiguracaoServico& configuracao,
                                       const LogServico& log, const TemposServico& tempos)
    : banco_(std::make_unique<BancoServico>(QStringLiteral("drennic%1").arg(numero),
                                            configuracao.parametros(), configuracao.agoraServidor())),
      log_(log), tempos_(tempos)
{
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
    auto* conexao = new TSockThread(socket, *banco_, log_, tempos_, this);
    connect(conexao, &TSockThread::finalizada, this, [this] { --conexoes_; });
    conexao->inicia();
}

void TrabalhadorServico::encerra()
{
    const auto conexoes = findChildren<TSockThread*>(Qt::FindDirectChildrenOnly);
    for (TSockThread* conexao : conexoes)
        conexao->encerra();
    banco_.reset();
}

TServidorRepTCP::TServidorRepTCP(ConfiguracaoServico configuracao, TemposServico tempos, int trabalhadores,
                                 QObject* parent)
    : QTcpServer(parent), configuracao_(std::move(configuracao)),
      log_(configuracao_.pastaSistema, configuracao_.debug, configuracao_.debugCom),
      tempos_(std::move(tempos))
{
    if (trabalhadores <= 0)
        trabalhadores = std::max(1, QThread::idealThreadCount());
    for (int i = 0; i < trabalhadores; ++i) {
        auto* thread = new QThread;
        auto* trabalhador = new TrabalhadorServico(i, configuracao_, log_, tempos_);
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
    for (auto& [thread, trabalhador] : trabalhadores_) {
        QMetaObject::invokeMethod(
            trabalhador,
            [t = trabalhador] {
                t->encerra();
                delete t;
            },
            Qt::BlockingQueuedConnection);
        thread->quit();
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
