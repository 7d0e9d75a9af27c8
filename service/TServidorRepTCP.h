#pragma once

#include "service/ConfiguracaoServico.h"
#include "service/LogServico.h"
#include "service/TSockThread.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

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
    // In the worker's thread: serve the accepted socket.
    void recebe(qintptr descritor);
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

// The service: reads nothing itself (its settings are given), starts listening a while
// after start and hands each accepted connection to the least busy worker; beyond the
// connection cap a connection is closed at once.
class TServidorRepTCP : public QTcpServer
{
    Q_OBJECT
public:
    // `trabalhadores` 0: one per core.
    TServidorRepTCP(ConfiguracaoServico configuracao, TemposServico tempos = {}, int trabalhadores = 0,
                    QObject* parent = nullptr);
    ~TServidorRepTCP() override;

    static constexpr int AtrasoEscutaMs = 5000;

    // Listening starts `atrasoMs` later, on `endereco` and the PORTATCP port.
    void inicia(int atrasoMs = AtrasoEscutaMs, const QHostAddress& endereco = QHostAddress::Any);
    // Stops listening, ends every connection and every worker.
    void encerra();
    int conexoes() const;
    int maximoConexoes() const { return maximoConexoes_; }
    const PortariaServico& portaria() const { return portaria_; }
    int trabalhadores() const { return static_cast<int>(trabalhadores_.size()); }

signals:
    void escutando();
    void falhaEscuta(const QString& erro);

protected:
    void incomingConnection(qintptr descritor) override;

private:
    ConfiguracaoServico configuracao_;
    LogServico log_;
    TemposServico tempos_;
    PortariaServico portaria_;
    int maximoConexoes_;
    bool recusando_ = false;
    QTimer tmIniciaServico_;
    QHostAddress endereco_;
    std::vector<std::pair<QThread*, TrabalhadorServico*>> trabalhadores_;
};
