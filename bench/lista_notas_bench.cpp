// Reloading the monitor's contingency list: 10,000 and 50,000 contingency
// notes of a branch, each with its signed XML (about 6 KB) stored, one in
// ten rejected with an item named in SEFAZ's answer. Measures the list query
// with the rows built (CarregarNotas) and the whole reload of the window's
// list (rows, grid model, labels), and reports the program's resident
// memory and the heap it holds (lista_heap_MB: the list's rows alone);
// goals: 10,000 notes under 100 ms, linear to 50,000, under 80 MB resident
// at 50,000. Each size is warmed up first, so that 10,000 and 50,000 are
// both reloads of a running window, not a first reload against repeated
// ones. The raw queries at the end compare the list's query with the one it
// replaced (the signed XML on every row, sorted by the engine).
//
// CPU is the whole process's (every thread, the embedded engine's
// included). Beside it, per reload, the process's system time and its
// voluntary context switches (ms_sistema_recarga, trocas_recarga): the
// kernel's share, which a loaded machine changes little. At exit the
// program writes to stderr how many reloads of CarregarNotas it ran
// (warm-up included), so that a count of its system calls (strace -c)
// can be taken per reload.
//
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DNFCE_BENCH=ON -DNFCE_TESTS=OFF
//   cmake --build build/rel --target lista_notas_bench && build/rel/bench/lista_notas_bench
#include <benchmark/benchmark.h>

#include <QApplication>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "monitor/lista/carregar_notas.h"
#include "painel_lista.h"
#include "monitor/politica_memoria.h"

namespace fs = std::filesystem;

namespace {

// Branch "07" holds 10,000 notes, branch "08" 50,000.
std::string Filial(int64_t notas) { return notas == 10000 ? "07" : "08"; }

// Heap bytes in use (malloc'd and not freed) in megabytes: what the
// program holds, apart from the freed memory the allocator keeps resident.
double HeapEmUsoMB() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The process's system time (ms) and voluntary context switches so far.
struct Nucleo {
    double sistemaMs = 0;
    long trocas = 0;
    static Nucleo Agora() {
        rusage uso{};
        getrusage(RUSAGE_SELF, &uso);
        return {static_cast<double>(uso.ru_stime.tv_sec) * 1e3 + static_cast<double>(uso.ru_stime.tv_usec) / 1e3,
                uso.ru_nvcsw};
    }
};

// The kernel's share of each reload of the loop just timed.
void ContarNucleo(benchmark::State& state, const Nucleo& antes) {
    const Nucleo depois = Nucleo::Agora();
    const double recargas = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ms_sistema_recarga"] = (depois.sistemaMs - antes.sistemaMs) / recargas;
    state.counters["trocas_recarga"] = static_cast<double>(depois.trocas - antes.trocas) / recargas;
}

// Reloads of CarregarNotas run by this process, written to stderr at exit.
struct Recargas {
    long total = 0;
    ~Recargas() { std::fprintf(stderr, "lista_notas_bench: %ld reloads of CarregarNotas\n", total); }
};
Recargas gRecargas;

struct Ambiente {
    Ambiente() {
        monitor::AplicarPoliticaMemoria();  // as the program's main
        // LISTA_NOTAS_BANCO=<file> keeps the database there and reads it
        // again on the next run: two builds compared on the same rows, and a
        // run under valgrind without writing the 60,000 notes under it.
        const char* guardado = std::getenv("LISTA_NOTAS_BANCO");
        pasta = fs::temp_directory_path() / ("lista_notas_bench_" + std::to_string(::getpid()));
        fs::create_directories(pasta);
        const fs::path banco = guardado && *guardado ? fs::path(guardado) : pasta / "ERP.FDB";
        // The 60,000 notes are written by a child process: the memory the
        // engine takes for writing them is not the list's, and stayed
        // resident in this one (the window only reads).
        if (!fs::exists(banco)) {
            try {
                bench::EmProcessoFilho([&] { Preencher(banco); });
            } catch (...) {
                std::error_code erro;
                fs::remove(banco, erro);  // a half-written database is not kept
                throw;
            }
        }
        conexao = std::make_unique<foundation::SqlConnection>(
            foundation::ConnectionParams{banco.string(), "SYSDBA", "masterkey", ""});
        conexao->Open();
        residenteInicialMB = bench::ResidenteMB();
    }
    void Preencher(const fs::path& banco) {
        bench::CriarBanco(banco);
        conexao = std::make_unique<foundation::SqlConnection>(
            foundation::ConnectionParams{banco.string(), "SYSDBA", "masterkey", ""});
        conexao->Open();
        for (const auto& [filial, quantidade] : {std::pair<std::string, int>{"07", 10000}, {"08", 50000}}) {
            bench::InserirNotasContingencia(*conexao, filial, quantidade);
            // A shop's branch has its state: the reload reads the branch's
            // clock from it, as the program does.
            conexao->ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, ESTADO) VALUES ('" + filial + "', 'SP')");
        }
        conexao.reset();
    }
    ~Ambiente() {
        conexao.reset();
        std::error_code erro;
        fs::remove_all(pasta, erro);
    }
    fs::path pasta;
    std::unique_ptr<foundation::SqlConnection> conexao;
    double residenteInicialMB = 0;  // the program and the engine, the database attached, nothing read
};

Ambiente& Banco() {
    static Ambiente ambiente;
    return ambiente;
}

void CarregarNotasLista(benchmark::State& state) {
    Ambiente& banco = Banco();
    const double heapAntes = HeapEmUsoMB();
    std::vector<monitor::TNotaContingencia> notas;
    const Nucleo nucleo = Nucleo::Agora();
    for (auto _ : state) {
        notas.clear();
        notas.shrink_to_fit();
        notas = monitor::CarregarNotas(*banco.conexao, Filial(state.range(0)));
        benchmark::DoNotOptimize(notas);
        ++gRecargas.total;
    }
    ContarNucleo(state, nucleo);
    if (notas.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("wrong row count");
    state.counters["linhas"] = static_cast<double>(notas.size());
    state.counters["residente_MB"] = bench::ResidenteMB();
    state.counters["residente_inicial_MB"] = banco.residenteInicialMB;
    state.counters["lista_heap_MB"] = HeapEmUsoMB() - heapAntes;
    state.counters["bytes_por_linha"] = (HeapEmUsoMB() - heapAntes) * 1024.0 * 1024.0 / static_cast<double>(notas.size());
}
BENCHMARK(CarregarNotasLista)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinWarmUpTime(2.0)->MinTime(4.0);

void RecarregarListaDaJanela(benchmark::State& state) {
    Ambiente& banco = Banco();
    int argc = 1;
    char nome[] = "lista_notas_bench";
    char* argv[] = {nome, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const auto painel = bench::PainelLista(*banco.conexao, Filial(state.range(0)));
    const Nucleo nucleo = Nucleo::Agora();
    for (auto _ : state) {
        painel->CarregarNotas();
        QApplication::processEvents();
    }
    ContarNucleo(state, nucleo);
    if (painel->Lista().Quantidade() != state.range(0)) state.SkipWithError("wrong row count");
    state.counters["residente_MB"] = bench::ResidenteMB();
    state.counters["heap_MB"] = HeapEmUsoMB();
}
BENCHMARK(RecarregarListaDaJanela)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinWarmUpTime(2.0)->MinTime(4.0);

}  // namespace
// Where the reload's time goes: the list's query and the one it replaced
// (the signed XML on every row, sorted by the engine).
namespace {
const char* const kConsultaAnterior =
    "SELECT NUMNFCE, SERIE, CODPEDIDO, DT_EMISSAO, HORASAIDA, STATUS, CHAVEACESSO, CHAVEACESSOORIGINAL, "
    "ULTIMATRANSMISSAO, ULTIMORETORNOSEFAZ, IIF(COMPLNFCE.NFCEASSINADAXML <> \"\", \"S\", \"N\" ) AS NFCEASSINADA, "
    "STATUSPROC, NFCEASSINADAXML FROM COMPLNFCE INNER JOIN NFSAIDC ON (NFSAIDC.CODEMPRESA = COMPLNFCE.CODEMPRESA) "
    "AND (NFSAIDC.NUMNF = COMPLNFCE.NUMNFCE) AND (NFSAIDC.SERIE = COMPLNFCE.SERIE) WHERE CODEMPRESA = :PCODEMPRESA "
    "AND ((STATUS = 'T') OR (STATUS = 'R') OR ((STATUS = 'D') AND COALESCE(NFSAIDC.CANCELADO,'N')= 'N')) AND "
    "STATUSCONTINGENCIA = 'S' ORDER BY DT_EMISSAO DESC, HORASAIDA DESC";
void ConsultaCrua(benchmark::State& state, const char* sql) {
    Ambiente& banco = Banco();
    for (auto _ : state) {
        foundation::SqlQuery q(*banco.conexao, sql);
        q.ParamByName("PCODEMPRESA").SetString(Filial(state.range(0)));
        q.Open();
        size_t n = 0;
        for (; !q.Eof(); q.Next()) n += q.Fields().size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK_CAPTURE(ConsultaCrua, lista, monitor::kSqlNotasContingencia)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ConsultaCrua, anterior, kConsultaAnterior)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
