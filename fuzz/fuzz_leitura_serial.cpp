// The serial-line REP's reception, fed through a pseudo-terminal in chunks of any size
// after a handshake: every reply handed on has the form of its step (3, 50, 52 or 279
// bytes, a work-memory line of at most TamanhoLinhaMT bytes, a 512-byte block whose sum
// matched, a cache of its size or size + 2), and whatever comes the reading ends or waits
// with its buffers bounded. The block readers take any bytes.
#include "drivers/vendor/serialrep/ComandosREP.h"
#include "drivers/vendor/serialrep/TrocaREP.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Plays the clock at the master end of a pseudo-terminal while a real TrocaREP reads the slave
// end, all in one thread. Each run picks a starting step, connects checks to the driver's signals,
// and then alternates between writing a chunk and running the event loop so the driver can consume
// it. The terminal and the application are shared by all runs; the driver object is new each time.
void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

struct Linha
{
    int mestre = -1;
    int escravo = -1;
    QString dispositivo;

    Linha()
    {
        char nome[256] = {};
        Verifica(openpty(&mestre, &escravo, nome, nullptr, nullptr) == 0);
        // Non-blocking, so the draining loop ends when nothing is left and a write to a full
        // terminal returns, letting this same thread run the driver that empties it.
        fcntl(mestre, F_SETFL, fcntl(mestre, F_GETFL) | O_NONBLOCK);
        dispositivo = QString::fromLocal8Bit(nome);
    }

    // Runs the events until the driver has read all that was written, dropping what it sent.
    void entrega()
    {
        // The bound on rounds matters because a driver that has stopped reading would leave bytes
        // pending forever.
        for (int voltas = 0; voltas < 200; ++voltas) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            char descarte[4096];
            while (::read(mestre, descarte, sizeof descarte) > 0) {
            }
            // Asked of the slave end, this counts the bytes written by the master and not yet
            // read.
            int pendentes = 0;
            if (ioctl(escravo, FIONREAD, &pendentes) != 0 || pendentes == 0)
                break;
        }
        QCoreApplication::processEvents();
    }

    // A write may be partial: if 1500 of 2048 bytes are accepted, the next pass offers the
    // remaining 548 from offset 1500, after the driver has had its turn.
    void escreve(const QByteArray& bytes)
    {
        qsizetype feitos = 0;
        while (feitos < bytes.size()) {
            const ssize_t n = ::write(mestre, bytes.constData() + feitos, size_t(bytes.size() - feitos));
            if (n > 0)
                feitos += n;
            entrega();
        }
    }
};

constexpr std::array Passos{
    TrocaREP::Estado::Status,       TrocaREP::Estado::DataHora,      TrocaREP::Estado::Funcionario,
    TrocaREP::Estado::IniciaMT,     TrocaREP::Estado::LeituraMT,     TrocaREP::Estado::Empregador,
    TrocaREP::Estado::ColetaInicio, TrocaREP::Estado::Bloco,         TrocaREP::Estado::StatusCache,
    TrocaREP::Estado::Cache,        TrocaREP::Estado::Ajuste,        TrocaREP::Estado::IniciaMemoria,
    TrocaREP::Estado::LeEmpregador,
};

void Blocos(const QByteArray& bytes)
{
    if (const auto status = ComandosREP::LeStatus(bytes))
        Verifica(status->serie.size() == 17 && status->nsr.size() == 9);
    if (const auto empregador = ComandosREP::LeEmpregador(bytes))
        Verifica(empregador->razaoSocial.size() == 150 && empregador->cpfCnpj.size() == 14);
    ComandosREP::BlocoConfere(bytes);
    // Text that parses as an address must format back to itself, apart from letter case.
    if (const auto endereco = ComandosREP::Endereco(QString::fromLatin1(bytes)))
        Verifica(ComandosREP::Endereco(*endereco).compare(QString::fromLatin1(bytes), Qt::CaseInsensitive) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char nome[] = "fuzz_leitura_serial";
    static char* argv[] = {nome, nullptr};
    static QCoreApplication aplicacao(argc, argv);
    static Linha linha;

    FuzzedDataProvider dados(data, size);
    const TrocaREP::Estado passo = dados.PickValueInArray(Passos);
    const int tamanhoCache = dados.ConsumeIntegralInRange(0, 600);
    const bool aperto = dados.ConsumeBool();

    TrocaREP troca;
    QString erro;
    Verifica(troca.abre(linha.dispositivo, erro));
    troca.defineTamanhoCache(tamanhoCache);
    // The checks are connected before the step starts, so no reply can go by unchecked.
    QObject::connect(&troca, &TrocaREP::resposta, [](TrocaREP::Estado, const QByteArray& bytes) {
        const qsizetype n = bytes.size();
        Verifica(n == 3 || n == 50 || n == 52 || n == ComandosREP::TamanhoEmpregador);
    });
    QObject::connect(&troca, &TrocaREP::linhaMT,
                     [](const QByteArray& l) { Verifica(l.size() <= TrocaREP::TamanhoLinhaMT); });
    QObject::connect(&troca, &TrocaREP::bloco, [](const QByteArray& bloco) {
        Verifica(bloco.size() == ComandosREP::TamanhoBloco);
    });
    QObject::connect(&troca, &TrocaREP::cache, [tamanhoCache](const QByteArray& cache) {
        // With a cache size of 100, only 100 or 102 bytes pass.
        Verifica(cache.size() == tamanhoCache || cache.size() == tamanhoCache + 2);
    });
    troca.inicia(passo, "X", dados.ConsumeBool());
    // Without this byte the random chunks come first, which also tries reception with no
    // handshake.
    if (aperto)
        linha.escreve("!");
    // Each pass consumes input even when the chunk comes out empty, so the loop ends.
    while (dados.remaining_bytes() > 0) {
        const std::string pedaco = dados.ConsumeRandomLengthString(2048);
        const QByteArray bytes(pedaco.data(), static_cast<qsizetype>(pedaco.size()));
        Blocos(bytes);
        linha.escreve(bytes);
    }
    troca.encerra();
    troca.fecha();
    // Discards what the driver sent last, since the next run reuses this terminal.
    linha.entrega();
    return 0;
}
