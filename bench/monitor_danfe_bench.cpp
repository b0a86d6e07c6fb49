// The monitor as it runs, in one process: the window's list of 10,000
// contingency notes reloaded, then DANFEs of an authorised 100-item note
// drawn to PDF one after another in one unit of work, as a transmission run
// draws them; again and again. Each iteration is one round (a reload and
// `danfes` DANFEs); the time reported is per DANFE (the reload's apart).
// Counters: the process's CPU per DANFE, the first DANFE after a reload and
// the others apart (a reload gives the heap's free pages back), the list
// reload's time, and the resident memory after a reload and after the
// round's DANFEs.
//
// The program's heap policy (monitor/politica_memoria.h) is applied first,
// as `main` applies it; POLITICA_MEMORIA=glibc leaves glibc's defaults.
//
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DNFCE_BENCH=ON -DNFCE_TESTS=OFF
//   cmake --build build/rel --target monitor_danfe_bench && build/rel/bench/monitor_danfe_bench
#include <benchmark/benchmark.h>

#include <QApplication>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "painel_lista.h"
#include "devices/danfe/preparacao_danfe.h"
#include "devices/nfce/controle_nfce.h"
#include "emission/config_ecf.h"
#include "emission/flows/internet_conectada.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_connection.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/ui/recording_user_interface.h"
#include "monitor/politica_memoria.h"

namespace fs = std::filesystem;
using namespace emission;

namespace {

constexpr int kItens = 100;
constexpr int kNotasLista = 10000;
const char* const kNumero = "000921";
const char* const kFilialLista = "07";

using Ambiente = bench::AmbienteLoja;
Ambiente* g_ambiente = nullptr;

void Preparar(Ambiente& a) {
    const fs::path programa = bench::PrepararPastas(a, "monitor-danfe-bench", NFCE_SIGNER_STANDIN);
    bench::PrepararDanfe(programa);

    const std::string chave =
        TClassGerarXmlNfe::RecalcularChave(std::string("3524051122233300018165001000") + kNumero + "1" + "87654321" + "0", "1");
    const fs::path banco = a.raiz / "banco.fdb";
    bench::CriarBanco(banco, bench::ParametrosNFCeSP(a.pastaXml) + bench::VendaAmostra(kNumero, kItens, chave));
    // The list's notes are written by a child process: the memory the
    // engine takes for writing them is not the monitor's.
    bench::EmProcessoFilho([&] {
        foundation::SqlConnection conexao(foundation::ConnectionParams{banco.string(), "SYSDBA", "masterkey", ""});
        conexao.Open();
        bench::InserirNotasContingencia(conexao, kFilialLista, kNotasLista);
    });
    a.config = bench::AbrirLoja(banco, a.conexao, a.ui);
    bench::AutorizarVenda(*a.conexao, kNumero, a.config);
}

double CpuProcesso() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double Agora() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_ListaEDanfes(benchmark::State& state) {
    Ambiente& a = *g_ambiente;
    const int danfes = static_cast<int>(state.range(0));
    const auto painel = bench::PainelLista(*a.conexao, kFilialLista);

    const foundation::TIdentidadeNota nota("01", kNumero, "01");
    const fs::path pdf = a.pastaXml / devices::danfe::NomeArquivoPdfDanfe(nota);
    devices::TControleNFCe controle;
    controle.ConfigurarConexao(a.conexao.get(), &a.config);
    double recarga = 0, cpuPrimeira = 0, cpuSeguintes = 0, residenteRecarga = 0, residenteDanfes = 0;
    long rodadas = 0;
    for (auto _ : state) {
        const double inicioRecarga = Agora();
        painel->CarregarNotas();
        QApplication::processEvents();
        recarga += Agora() - inicioRecarga;
        residenteRecarga = bench::ResidenteMB();

        const double inicio = Agora();
        {
            foundation::SqlUnitOfWork corrida(*a.conexao);
            for (int i = 0; i < danfes; ++i) {
                fs::remove(pdf);
                const double cpu = CpuProcesso();
                controle.ImprimirDanfe(*a.conexao, nota, nota.CodigoPedido(), false, false, false, false, false);
                (i == 0 ? cpuPrimeira : cpuSeguintes) += CpuProcesso() - cpu;
            }
        }
        state.SetIterationTime((Agora() - inicio) / danfes);
        residenteDanfes = bench::ResidenteMB();
        ++rodadas;
        if (!fs::exists(pdf)) {
            state.SkipWithError("no PDF was written");
            break;
        }
    }
    if (painel->Lista().Quantidade() != kNotasLista) state.SkipWithError("wrong row count");
    const double n = static_cast<double>(rodadas);
    state.counters["cpu_danfe_ms"] = (cpuPrimeira + cpuSeguintes) * 1000.0 / (n * danfes);
    state.counters["cpu_primeira_ms"] = cpuPrimeira * 1000.0 / n;
    if (danfes > 1) state.counters["cpu_seguintes_ms"] = cpuSeguintes * 1000.0 / (n * (danfes - 1));
    state.counters["recarga_ms"] = recarga * 1000.0 / n;
    state.counters["residente_recarga_MB"] = residenteRecarga;
    state.counters["residente_danfes_MB"] = residenteDanfes;
}
BENCHMARK(BM_ListaEDanfes)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4.0);

}  // namespace

int main(int argc, char** argv) {
    const char* politica = std::getenv("POLITICA_MEMORIA");
    if (!politica || std::strcmp(politica, "glibc") != 0) monitor::AplicarPoliticaMemoria();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Ambiente ambiente;
    const int rc = bench::ExecutarBenchmarks(argc, argv, ambiente, g_ambiente, Preparar);
    DefinirTesteInternet({});
    return rc;
}
