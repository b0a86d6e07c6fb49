// The engine's own cost of transmitting a note: 1,000 contingency notes,
// each signed and batched beforehand, transmitted in a row against the
// signer stand-in in its fastest form (synchronous answer in the
// submission, no scenario, no delays) with waits that sleep no time.
//
// Reported per note: the wall time of FTransmitirXML, the CPU time of this
// process (our code: files, XML, database, logs, process start-up on our
// side) and the CPU time of the stand-in's processes, and the resident
// memory at the end. Every note must end authorised.
//
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DNFCE_BENCH=ON -DNFCE_TESTS=OFF
//   cmake --build build/rel --target transmissao_bench && build/rel/bench/transmissao_bench
#include <benchmark/benchmark.h>

#include "ambiente_transmissao.h"

namespace {

using bench::AmbienteTransmissao;
using bench::Cpu;

void Transmitir1000(benchmark::State& state) {
    AmbienteTransmissao ambiente("transmissao_bench");
    constexpr int kNotas = AmbienteTransmissao::kNotas;
    int falhas = 0;
    double parede = 0, nosso = 0, assinador = 0;
    for (auto _ : state) {
        const double cpu0 = Cpu(RUSAGE_SELF), filhos0 = Cpu(RUSAGE_CHILDREN);
        const auto t0 = std::chrono::steady_clock::now();
        for (const emission::NotasLote& nota : ambiente.notas)
            if (!emission::FTransmitirXML(*ambiente.conexao, "01", nota, ambiente.config).empty()) ++falhas;
        parede = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        nosso = Cpu(RUSAGE_SELF) - cpu0;
        assinador = Cpu(RUSAGE_CHILDREN) - filhos0;
    }
    const int autorizadas = ambiente.Autorizadas();
    if (falhas > 0 || autorizadas != kNotas)
        state.SkipWithError(("only " + std::to_string(autorizadas) + " notes authorised").c_str());
    state.counters["notas"] = kNotas;
    state.counters["ms_parede_por_nota"] = 1000 * parede / kNotas;
    state.counters["ms_cpu_nosso_por_nota"] = 1000 * nosso / kNotas;
    state.counters["ms_cpu_assinador_por_nota"] = 1000 * assinador / kNotas;
    state.counters["rss_kb_fim"] = static_cast<double>(bench::RssKb());
}

}  // namespace

BENCHMARK(Transmitir1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
