// The monitor's own cost of one automatic run over 1,000 waiting notes.
//
// 1,000 contingency notes (signed and batched beforehand, the signer
// stand-in answering at once, waits that sleep no time, no e-mail
// configured) go through one automatic run of TransmissaoNotas on the
// monitor's own connection and its NFC-e device object; every note must end
// authorised. The run's process CPU (user + system, all threads: the
// embedded engine's too) is taken over the run, and the CPU of each call
// into the emission engine (both consultations and the transmission) is
// timed inside the run; the monitor's own work is the run's CPU less those
// calls. Reported per note: wall time, the run's CPU, the engine calls'
// CPU, the monitor's own CPU (goal 2 ms), the signer's processes' CPU
// (RUSAGE_CHILDREN), and the resident memory after the run (goal 80 MB).
// The engine's calls are timed on the process clock, so CPU that the
// database engine's own threads spend meanwhile counts as the engine's and
// the rest as ours; the same split on the run's thread alone is printed
// beside it, with the other threads' CPU apart.
//
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DNFCE_BENCH=ON -DNFCE_TESTS=OFF
//   cmake --build build/rel --target monitor_run_bench && build/rel/bench/monitor_run_bench
#include <benchmark/benchmark.h>

#include "ambiente_transmissao.h"
#include <time.h>
#include "foundation/logging/logs.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/estado_monitor.h"
#include "monitor/globais.h"
#include "monitor/inicio/inicio_monitor.h"
#include "monitor/transmissao/transmissao_notas.h"

namespace fs = std::filesystem;
using bench::AmbienteTransmissao;
using bench::Cpu;

namespace {

// The window as a run sees it: the list's rows and nothing drawn.
class JanelaSemTela : public monitor::JanelaTransmissao {
public:
    std::vector<monitor::LinhaNota> linhas;
    std::vector<monitor::LinhaNota> LinhasNotas() override { return linhas; }
    void MarcarTransmitindo(const std::string&, const std::string&) override {}
    void AtualizarAcoes(const monitor::EstadoMonitor&) override {}
    void CarregarNotas() override {}
    void AdicionarAlerta(const std::string&, const std::string&, const std::string& texto) override {
        if (alertas++ == 0) primeiroAlerta = texto;
    }
    void ExibirAlertas() override {}
    void ExibirAlertaBandeja(const std::string&, int) override {}
    int alertas = 0;
    std::string primeiroAlerta;
};

double CpuRelogio(clockid_t relogio) {
    timespec t{};
    clock_gettime(relogio, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
// CPU time of this process, every thread, in seconds.
double CpuProcesso() { return CpuRelogio(CLOCK_PROCESS_CPUTIME_ID); }
// CPU time of the calling thread (the run's), in seconds.
double CpuThread() { return CpuRelogio(CLOCK_THREAD_CPUTIME_ID); }

struct Medida {
    double parede = 0, processo = 0, motor = 0, assinador = 0;
    // The run's thread alone: its CPU and that of the engine's calls on it.
    double thread = 0, motorThread = 0;
    int chamadasMotor = 0;
    long rssKb = 0;
};

// Runs the work, timing the engine's calls inside it.
template <typename F>
Medida Medir(F&& trabalho) {
    Medida m;
    double inicioChamada = 0, inicioChamadaThread = 0;
    monitor::DefinirMedidorMotor([&](bool inicio) {
        if (inicio) {
            inicioChamada = CpuProcesso();
            inicioChamadaThread = CpuThread();
        } else {
            m.motorThread += CpuThread() - inicioChamadaThread;
            m.motor += CpuProcesso() - inicioChamada;
            ++m.chamadasMotor;
        }
    });
    const double cpu0 = CpuProcesso(), thread0 = CpuThread(), filhos0 = Cpu(RUSAGE_CHILDREN);
    const auto t0 = std::chrono::steady_clock::now();
    trabalho();
    m.parede = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.processo = CpuProcesso() - cpu0;
    m.thread = CpuThread() - thread0;
    m.assinador = Cpu(RUSAGE_CHILDREN) - filhos0;
    m.rssKb = bench::RssKb();
    monitor::DefinirMedidorMotor({});
    return m;
}

void ExecucaoAutomatica1000(benchmark::State& state) {
    AmbienteTransmissao ambiente("monitor_run_bench");
    constexpr int kNotas = AmbienteTransmissao::kNotas;
    const fs::path anterior = fs::current_path();
    fs::current_path(ambiente.Programa());
    bench::Gravar(ambiente.Programa() / "Caminho.Dir", ambiente.Banco().string() + "\n");
    bench::Gravar(ambiente.Programa() / "tarvimel.ini",
                  "[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nCERTIFICADO=nomeCertificado=X\r\n"
                  "prazoCertificado=31/12/2099 23:59:59\r\n");
    foundation::IniciarLog("DavavorUVId", "S");

    Medida run;
    int autorizadas = 0, alertas = 0;
    std::string primeiroAlerta;
    for (auto _ : state) {
        monitor::EstadoMonitor estado;
        monitor::DescartarConexaoMonitor();
        monitor::ReiniciarConfiguracoesParaTestes();
        if (!monitor::CriarConexao().BancoDisponivel()) state.SkipWithError("the monitor could not connect");
        monitor::InicioMonitor::LerIniMonitor(estado);
        monitor::DefinirCodEmpresaGlobal("01");
        monitor::CarregarConfigNFCe();
        JanelaSemTela janela;
        for (const emission::NotasLote& nota : ambiente.notas) {
            // As the list reads the row: the note's identity from its stored
            // number and series, and the forms the list shows.
            monitor::LinhaNota l;
            l.Nota = foundation::TIdentidadeNota::DaLinha("01", nota.numeros[0], "01");
            l.IndStatus = "T";
            l.ChaveAcesso = nota.chaves[0];
            l.ChaveAcessoOriginal = nota.chaves[0];
            janela.linhas.push_back(l);
        }
        run = Medir([&] { monitor::TransmissaoNotas(janela, estado).TransmitirNotas(false, false); });
        autorizadas = ambiente.Autorizadas();
        alertas = janela.alertas;
        primeiroAlerta = janela.primeiroAlerta;
        monitor::DescartarConexaoMonitor();
    }
    fs::current_path(anterior);
    if (autorizadas != kNotas)
        state.SkipWithError(
            ("authorised: " + std::to_string(autorizadas) + ", alerts " + std::to_string(alertas) + ", first: " + primeiroAlerta).c_str());
    auto porNota = [](double s) { return 1000 * s / kNotas; };
    state.counters["notas"] = kNotas;
    state.counters["chamadas_motor"] = run.chamadasMotor;
    state.counters["ms_parede_nota"] = porNota(run.parede);
    state.counters["ms_cpu_processo_nota"] = porNota(run.processo);
    state.counters["ms_cpu_motor_nota"] = porNota(run.motor);
    state.counters["ms_cpu_proprio_nota"] = porNota(run.processo - run.motor);
    state.counters["meta_ms_cpu_proprio_nota"] = 2;
    // The same split on the run's thread alone, and the CPU of the other
    // threads (the database engine's own, the publication thread), which
    // the process figures give to whichever side was running meanwhile.
    state.counters["ms_cpu_proprio_thread_nota"] = porNota(run.thread - run.motorThread);
    state.counters["ms_cpu_motor_thread_nota"] = porNota(run.motorThread);
    state.counters["ms_cpu_outros_threads_nota"] = porNota(run.processo - run.thread);
    state.counters["ms_cpu_assinador_nota"] = porNota(run.assinador);
    state.counters["rss_MB"] = static_cast<double>(run.rssKb) / 1024.0;
    state.counters["rss_pico_MB"] = static_cast<double>(bench::StatusKb("VmHWM")) / 1024.0;
    state.counters["meta_rss_MB"] = 80;
}

}  // namespace

BENCHMARK(ExecucaoAutomatica1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
