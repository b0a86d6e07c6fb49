// Rendering the DANFE NFC-e of an authorised note of 10, 100 and 500 items to
// a PDF file, as the monitor does after an authorisation: the NFC-e device
// object's ImprimirDanfe with every flag off and ConfigMail.ini present
// (signed XML written and read back, data sets filled from the XML and the
// database, the full layout laid out and exported).
//
// Set-up runs the project's own road: the sales (branch 01, SP,
// homologation, walk-in consumer paying cash) are generated, signed and
// authorised through the signer stand-in; their nfeProc files are left in
// $DANFE_BENCH_AMOSTRAS (nfeproc_10.xml, nfeproc_100.xml, nfeproc_500.xml,
// with our PDFs) for scripts/bench-danfe, which renders them with a Node DANFE library.
//
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DNFCE_BENCH=ON -DNFCE_TESTS=OFF
//   cmake --build build/rel --target danfe_bench && build/rel/bench/danfe_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "devices/danfe/preparacao_danfe.h"
#include "devices/nfce/controle_nfce.h"
#include "emission/config_ecf.h"
#include "emission/flows/internet_conectada.h"
#include "emission/flows/transmitir_xml.h"
#include "emission/publish/thread_transmissao_nfe_ws.h"
#include "emission/signer/comando_assinador.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/session/sessao.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/util/errors.h"
#include "monitor/politica_memoria.h"
#include "platform/program_folder.h"

namespace fs = std::filesystem;
using namespace emission;

namespace {

// The sizes measured, each sale on its own note number (NFSAIDC's key):
// a size sharing another's number made the sample database fail to build.
constexpr int kTamanhos[] = {10, 100, 500};

std::string Numero(int itens) {
    for (size_t i = 0; i < std::size(kTamanhos); ++i)
        if (kTamanhos[i] == itens) return "000" + std::to_string(920 + i);
    throw std::invalid_argument("no sample sale of " + std::to_string(itens) + " items");
}

std::string ChaveVenda(const std::string& numero) {
    return TClassGerarXmlNfe::RecalcularChave("3524051122233300018165001000" + numero + "1" + "87654321" + "0", "1");
}

struct Ambiente : bench::AmbienteLoja {
    fs::path amostras;  // the nfeProc files and our PDFs, for scripts/bench-danfe
};
Ambiente* g_ambiente = nullptr;

void Preparar(Ambiente& a) {
    const fs::path programa = bench::PrepararPastas(a, "danfe-bench", NFCE_SIGNER_STANDIN);
    const char* amostras = std::getenv("DANFE_BENCH_AMOSTRAS");
    a.amostras = amostras ? fs::path(amostras) : a.raiz / "amostras";
    fs::create_directories(a.amostras);
    bench::PrepararDanfe(programa);

    std::string sql = bench::ParametrosNFCeSP(a.pastaXml);
    for (int itens : kTamanhos) sql += bench::VendaAmostra(Numero(itens), itens, ChaveVenda(Numero(itens)));
    const fs::path banco = a.raiz / "banco.fdb";
    bench::CriarBanco(banco, sql);
    a.config = bench::AbrirLoja(banco, a.conexao, a.ui);

    // Each sale through the whole road to its authorisation.
    for (int itens : kTamanhos) {
        const std::string numero = Numero(itens);
        bench::AutorizarVenda(*a.conexao, numero, a.config);
        foundation::SqlQuery q(*a.conexao, "SELECT PROTNFEASSINADAXML FROM COMPLNFCE WHERE CODEMPRESA = '01' AND "
                                           "NUMNFCE = :N AND SERIE = '01' AND STATUS = 'A'");
        q.ParamByName("N").SetString(numero);
        q.Open();
        if (q.Eof()) throw std::runtime_error("note " + numero + " was not authorised");
        bench::Gravar(a.amostras / ("nfeproc_" + std::to_string(itens) + ".xml"),
                      q.FieldByName("PROTNFEASSINADAXML").AsString());
    }
}

// One DANFE after another as the monitor draws them in a transmission run:
// the run is one unit of work on the monitor's connection, so a DANFE's
// statements are prepared by the run's first note and reused by the next.
// `sozinha`: a DANFE on its own (the point of sale's after a sale, the first
// of a run), whose own unit of work prepares every statement it runs.
void Renderizar(benchmark::State& state, bool sozinha) {
    Ambiente& a = *g_ambiente;
    const int itens = static_cast<int>(state.range(0));
    const std::string numero = Numero(itens);
    const fs::path pdf = a.pastaXml / devices::danfe::NomeArquivoPdfDanfe(numero, "01");
    devices::TControleNFCe controle;
    controle.ConfigurarConexao(a.conexao.get(), &a.config);
    std::optional<foundation::SqlUnitOfWork> corrida;
    if (!sozinha) corrida.emplace(*a.conexao);
    for (auto _ : state) {
        fs::remove(pdf);
        controle.ImprimirDanfe(*a.conexao, foundation::TIdentidadeNota("01", numero, "01"), "01" + numero, false, false, false, false, false);
        if (!fs::exists(pdf)) {
            state.SkipWithError("no PDF was written");
            break;
        }
    }
    corrida.reset();
    state.counters["itens"] = itens;
    state.counters["bytes_pdf"] = static_cast<double>(fs::file_size(pdf));
    fs::copy_file(pdf, a.amostras / ((sozinha ? "nosso_sozinha_" : "nosso_") + std::to_string(itens) + ".pdf"),
                  fs::copy_options::overwrite_existing);
}

void BM_Danfe(benchmark::State& state) { Renderizar(state, false); }
void BM_DanfeSozinha(benchmark::State& state) { Renderizar(state, true); }

BENCHMARK(BM_Danfe)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DanfeSozinha)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    monitor::AplicarPoliticaMemoria();  // as the program's main
    Ambiente ambiente;
    const int rc = bench::ExecutarBenchmarks(argc, argv, ambiente, g_ambiente, Preparar);
    DefinirTesteInternet({});
    return rc;
}
