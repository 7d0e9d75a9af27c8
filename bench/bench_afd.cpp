#include "core/util/Erros.h"
#include "drivers/afd/GravaArquivoAFD.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

// Writes an AFD file of 1,000,000 punch lines, and the same number of bytes with a
// plain buffered write, then prints the writer's throughput as a share of the plain one.
// The writer flushes the file to the disk before it renames it over the target (a
// failure or a crash never leaves half a file); the plain write flushed the same way
// is measured too, to tell that cost from the writer's own.

namespace {

constexpr int Marcacoes = 1'000'000;
constexpr qsizetype BlocoSimples = qsizetype(1) << 20;

const EmpregadorAFD Empregador{QStringLiteral("J"), QStringLiteral("12345678000199"), QString(),
                               QStringLiteral("EMPRESA DE TESTE LTDA"), QStringLiteral("00004004330012345")};

// 1510 punch lines, one a minute, of a thousand employees.
const QList<QByteArray>& Linhas()
{
    static const QList<QByteArray> linhas = [] {
        QList<QByteArray> resultado;
        resultado.reserve(Marcacoes);
        const QDateTime inicio(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
        for (int nsr = 1; nsr <= Marcacoes; ++nsr) {
            resultado
                << QByteArray::number(nsr).rightJustified(9, '0') + '3' +
                       inicio.addSecs(qint64(nsr) * 60).toString(QStringLiteral("ddMMyyyyHHmm")).toLatin1() +
                       QByteArray::number(100000000000LL + nsr % 1000).rightJustified(12, '0');
        }
        return resultado;
    }();
    return linhas;
}

QTemporaryDir& Pasta()
{
    static QTemporaryDir pasta;
    return pasta;
}

QString Destino()
{
    return Pasta().filePath(QStringLiteral("AFD.TXT"));
}

// The writer's file, read back once: the bytes the plain write puts out.
const QByteArray& ConteudoDoArquivo()
{
    static const QByteArray conteudo = [] {
        try {
            GravaArquivoAFD(Destino(), LayoutAFD::Portaria1510, Empregador, Linhas(), FiltroAFD::Nenhum());
        } catch (const ErroSistema&) {
            return QByteArray(); // the benchmark reports the failure
        }
        QFile arquivo(Destino());
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }();
    return conteudo;
}

void BM_GravaArquivoAFD(benchmark::State& state)
{
    const qsizetype tamanho = ConteudoDoArquivo().size();
    for (auto _ : state) {
        try {
            GravaArquivoAFD(Destino(), LayoutAFD::Portaria1510, Empregador, Linhas(), FiltroAFD::Nenhum());
        } catch (const ErroSistema& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * tamanho);
    state.SetItemsProcessed(state.iterations() * Marcacoes);
}
BENCHMARK(BM_GravaArquivoAFD)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The same bytes in 1 MiB fwrite calls; `duravel` also flushes them to the disk before
// closing, as the writer's commit does.
void GravacaoSimples(benchmark::State& state, bool duravel)
{
    const QByteArray& conteudo = ConteudoDoArquivo();
    const std::string destino = Pasta().filePath(QStringLiteral("SIMPLES.TXT")).toStdString();
    for (auto _ : state) {
        std::FILE* arquivo = std::fopen(destino.c_str(), "wb");
        bool gravou = arquivo != nullptr;
        for (qsizetype feito = 0; gravou && feito < conteudo.size(); feito += BlocoSimples) {
            const size_t parte = size_t(std::min(BlocoSimples, conteudo.size() - feito));
            gravou = std::fwrite(conteudo.constData() + feito, 1, parte, arquivo) == parte;
        }
        if (gravou && duravel)
            gravou = std::fflush(arquivo) == 0 && ::fdatasync(::fileno(arquivo)) == 0;
        if (arquivo && std::fclose(arquivo) != 0)
            gravou = false;
        if (!gravou) {
            state.SkipWithError("plain write failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * conteudo.size());
    state.SetItemsProcessed(state.iterations() * Marcacoes);
}

void BM_GravacaoSimples(benchmark::State& state)
{
    GravacaoSimples(state, false);
}
BENCHMARK(BM_GravacaoSimples)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_GravacaoSimplesDuravel(benchmark::State& state)
{
    GravacaoSimples(state, true);
}
BENCHMARK(BM_GravacaoSimplesDuravel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Keeps each benchmark's bytes per second for the closing ratio.
class Relator : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& execucoes) override
    {
        for (const Run& execucao : execucoes) {
            const auto taxa = execucao.counters.find("bytes_per_second");
            if (!execucao.error_occurred && execucao.run_type == Run::RT_Iteration &&
                taxa != execucao.counters.end())
                bytesPorSegundo[execucao.run_name.function_name] = taxa->second.value;
        }
        ConsoleReporter::ReportRuns(execucoes);
    }
    std::map<std::string, double> bytesPorSegundo;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!Pasta().isValid() || ConteudoDoArquivo().isEmpty()) {
        std::fprintf(stderr, "bench_afd: no work folder or the AFD file could not be written\n");
        return 1;
    }
    Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    const auto taxa = [&relator](const char* nome) {
        const auto achado = relator.bytesPorSegundo.find(nome);
        return achado == relator.bytesPorSegundo.end() ? 0.0 : achado->second;
    };
    const double afd = taxa("BM_GravaArquivoAFD");
    const double simples = taxa("BM_GravacaoSimples");
    const double duravel = taxa("BM_GravacaoSimplesDuravel");
    if (afd > 0 && simples > 0) {
        std::printf("AFD writer %.1f MB/s, plain buffered write %.1f MB/s: ratio %.2f (goal >= 0.50)\n",
                    afd / 1e6, simples / 1e6, afd / simples);
    }
    if (afd > 0 && duravel > 0) {
        std::printf("plain buffered write flushed to disk %.1f MB/s: ratio %.2f\n", duravel / 1e6,
                    afd / duravel);
    }
    benchmark::Shutdown();
    return 0;
}
