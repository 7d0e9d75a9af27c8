/*
 * Times two text conversions under Google Benchmark, each on an input built once outside the timed
 * loop, so that only the conversion is measured.
 */
#include "core/util/LowLevel.h"
#include "core/util/Rotinas.h"

#include <benchmark/benchmark.h>

// Templates travel as 768 hexadecimal characters; every send converts them.
static void BM_HexToStr_Template(benchmark::State& state)
{
    // Eight characters repeated 96 times give the 768 of one template.
    const QString hex = QString(QStringLiteral("0A1B2C3D")).repeated(96);
    for (auto _ : state)
        benchmark::DoNotOptimize(lowlevel::HexToStr(hex));
    // Throughput counts input characters, 768 per pass.
    state.SetBytesProcessed(state.iterations() * hex.size());
}
BENCHMARK(BM_HexToStr_Template);

static void BM_RemoveAcentos(benchmark::State& state)
{
    const QString nome = QStringLiteral("JOSÉ DA CONCEIÇÃO ARAÚJO & FILHOS LTDA");
    for (auto _ : state)
        benchmark::DoNotOptimize(Rotinas::RemoveAcentos(nome));
}
BENCHMARK(BM_RemoveAcentos);

BENCHMARK_MAIN();
