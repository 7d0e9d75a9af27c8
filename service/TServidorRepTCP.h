#pragma once

#include "service/ConfiguracaoServico.h"
#include "service/CotaEnderecos.h"
#include "service/LogServico.h"
#include "service/TSockThread.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QTcpServer>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

class QSocketNotifier;
class QThread;

// A worker thread of the service: one database connection, shared by the clock
// connections it serves. The writes of cycles with nothing to collect wait on it until
// the connections' next wake-up (TemposServico::esperaAlinhada, at most AtrasoDescargaMs),
// and go together.
class TrabalhadorServico : public QObject
{
    Q_OBJECT
public:
    TrabalhadorServico(int numero, const ConfiguracaoServico& configuracao, const LogServico& log,
                       const TemposServico& tempos, PortariaServico& portaria);
    ~TrabalhadorServico() override;

    // Connections handed to it and not yet ended.
    int conexoes() const { return conexoes_.load(); }
    // In the listening thread: counts a connection about to be handed over.
    void reserva() { ++conexoes_; }
    // In the worker's thread: serve the accepted socket, which holds `vaga` until it is
    // identified, within `prazoIdentificacaoMs` (0: the usual deadline).
    void recebe(qintptr descritor, CotaEnderecos::Vaga vaga, int prazoIdentificacaoMs);
    // In the worker's thread: its peers not yet identified (those from the address
    // `fonte` alone, when given) are closed within `ms`.
    void apressa(int ms, const QString& fonte = {});
    // In the worker's thread: the registered clocks read again when a minute old, so that
    // the service knows their addresses (a failure is logged).
    void atualizaCadastro();
    // In the worker's thread: close every connection and the database.
    void encerra();

    static constexpr int AtrasoDescargaMs = TemposServico::SegundosPorPasso * 1000;

private:
    std::unique_ptr<BancoServico> banco_;
    const LogServico& log_;
    TemposServico tempos_;
    PortariaServico& portaria_;
    std::atomic<int> conexoes_{0};
    QTimer descarga_{this};
};

// The connection cap when none is set: enough for 10,000 clocks and some to spare, within
// the process's open-file limit less what the workers' database connections, the logs
// and the program need.
int MaximoConexoesPadrao(int trabalhadores);

// MAXCONEXOES as set (0: the default), never above what the open-file limit allows.
int MaximoConexoes(int configurado, int trabalhadores);
// MAXNAOIDENTIFICADOSPORIP as set (0: a quarter of the cap, at least 64 or the whole cap):
// room for the clocks behind one NAT to reconnect together after a restart.
int NaoIdentificadosPorIp(int configurado, int maximoConexoes);
// The part of the cap the peers not yet identified from addresses no clock's row holds
// may take together: a quarter, at least one.
int ParteEstranhos(int maximoConexoes);

// The service: reads nothing itself (its settings are given), starts listening a while
// after start and hands each accepted connection to the least busy worker. A connection
// is closed at once beyond its source's share of peers not yet identified (a clock's
// address, or all the addresses of a clock's host name, or a stranger's), beyond the
// strangers' part (CotaEnderecos) or at the connection cap; at the cap a peer from a
// clock's address takes the place of a stranger instead, and beyond its address's share
// the place of the peer of that address that waited longest. Near the cap, the strangers'
// part or a clock's address's share, the peers not yet identified (there) get a shorter
// deadline. The registered clocks, and so their addresses, are read before listening
// starts and every minute, and the host names they hold are looked up then (listening
// waits for the answers, at most prazoResolucaoMs). When accepting fails (no descriptor
// left) it pauses a moment.
class TServidorRepTCP : public QTcpServer
{
    Q_OBJECT
public:
    // `trabalhadores` 0: one per core.
    TServidorRepTCP(ConfiguracaoServico configuracao, TemposServico tempos = {}, int trabalhadores = 0,
                    QObject* parent = nullptr);
    ~TServidorRepTCP() override;

    static constexpr int AtrasoEscutaMs = 5000;
    static constexpr int PausaAceitacaoMs = 1000;
    static constexpr int LoteAceitacao = 256;
    static constexpr int CadastroSegundos = 60;

    // Listening starts `atrasoMs` later, on `endereco` and the PORTATCP port.
    void inicia(int atrasoMs = AtrasoEscutaMs, const QHostAddress& endereco = QHostAddress::Any);
    // Stops listening, ends every connection and every worker.
    void encerra();
    int conexoes() const;
    int maximoConexoes() const { return maximoConexoes_; }
    int naoIdentificadosPorIp() const { return naoIdentificados_.porEndereco(); }
    int parteEstranhos() const { return naoIdentificados_.parteEstranhos(); }
    const PortariaServico& portaria() const { return portaria_; }
    int trabalhadores() const { return static_cast<int>(trabalhadores_.size()); }

signals:
    void escutando();
    void falhaEscuta(const QString& erro);

protected:
    void incomingConnection(qintptr descritor) override;

private:
    void aceita();
    // Closes the connection `descritor`; `motivo` is logged once a while under `chave`
    // (`relogio`: the id of the registered clock it names, 0: none).
    void recusa(qintptr descritor, const QString& chave, const QString& motivo, int relogio = 0);
    // Has the first worker read the registered clocks again and looks their host names
    // up, then runs `depois` (once the answers came, or prazoResolucaoMs passed).
    void atualizaCadastro(void (TServidorRepTCP::*depois)() = nullptr);
    void resolveNomes(void (TServidorRepTCP::*depois)());
    void aposResolucao();
    void escuta();
    // Tells the workers that their peers not yet identified (from `fonte`, when given)
    // have `prazo` ms left, once every `prazo` ms at most.
    void apressa(int prazo, const QString& fonte = {});

    ConfiguracaoServico configuracao_;
    LogServico log_;
    TemposServico tempos_;
    PortariaServico portaria_;
    int maximoConexoes_;
    CotaEnderecos naoIdentificados_;
    // The last time the workers were told a bound is near, by source ("": every peer).
    QHash<QString, QElapsedTimer> apressadoHa_;
    QTimer tmIniciaServico_;
    QTimer cadastro_;
    QSet<QString> consultando_; // host names being looked up
    void (TServidorRepTCP::*aposResolucao_)() = nullptr;
    QTimer prazoResolucao_;
    std::unique_ptr<QSocketNotifier> aceitacao_;
    QString naoAceitas_; // why accepting failed, until it is logged
    QTimer retomaAceitacao_;
    QHostAddress endereco_;
    std::vector<std::pair<QThread*, TrabalhadorServico*>> trabalhadores_;
};
