// Keeps the benchmark build honest while the real benchmarks grow.
#include <benchmark/benchmark.h>

#include "platform/program_folder.h"

static void BM_ProgramFolder(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::ProgramFolder());
    }
}
BENCHMARK(BM_ProgramFolder);
