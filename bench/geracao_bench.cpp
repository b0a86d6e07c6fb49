// Generating one NFC-e from a stored sale of 10 and of 100 items (branch
// 01, SP, homologation, walk-in consumer paying cash, one product at
// 24.90 in varying quantities, a stored key with tpEmis 1):
//
//   Montar   the assembly (database reads and XML building, GerarNFCe)
//            and the QR step (QR text, placeholders filled, signed file
//            written) over the note signed once at set-up; no signing.
//            Counts the engine's transactions per note. modo:0 runs each
//            note as one unit of work, as the generation does (statements
//            prepared once per note); modo:1 the same inside one explicit
//            transaction; modo:2 keeps one unit of work over all the notes,
//            so statements are prepared once for all of them: the gap to
//            modo:0 is what preparing a note's statements costs.
//   Assinar  the signer program's run on the assembled note (FAssinaNFCe,
//            the signer stand-in signing with xmlsec1 in a process of its own).
//   Completa the whole GerarXMLNFe: support files, assembly, signing,
//            storing with the QR code, schema check and the batch. A note
//            generated at the point of sale: its own unit of work, so its
//            statements are prepared for it alone.
//   Lote     the same GerarXMLNFe for a note within a batch: the notes run
//            in one unit of work of `notas` notes, as the regeneration runs
//            the notes marked (statements prepared once for the batch).
//            Each iteration is one note; every `notas` notes the unit ends
//            and a new one begins, so the batch's set-up is in the figure.
//
// Times are wall time per note. Every benchmark also counts the statements
// prepared and run per note. scripts/bench-geracao runs this program
// together with a Node NF-e library building and signing the same notes.
//
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DNFCE_BENCH=ON -DNFCE_TESTS=OFF
//   cmake --build build/rel --target geracao_bench && build/rel/bench/geracao_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "emission/config_ecf.h"
#include "emission/signer/comando_assinador.h"
#include "emission/xml/contexto_geracao.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/session/sessao.h"
#include "foundation/ui/recording_user_interface.h"
#include "platform/program_folder.h"

namespace fs = std::filesystem;
using namespace emission;

namespace {

// Note number of the sale with `itens` items.
std::string Numero(int itens) { return itens == 10 ? "000910" : "000911"; }

// Stored key of the sale: SP, May 2024, the branch's CNPJ, series 1, tpEmis 1.
std::string ChaveVenda(const std::string& numero) {
    return TClassGerarXmlNfe::RecalcularChave("3524051122233300018165001000" + numero + "1" + "87654321" + "0", "1");
}

// The benchmark's own rows: the two sales with their orders, closing
// records and items, their stored keys, the QR settings of SP and the
// settings of branch 01 pointing at the benchmark's folders.
std::string LinhasVendas(const fs::path& pastaXml) {
    std::string sql = bench::ParametrosNFCeSP(pastaXml);
    for (int itens : {10, 100}) sql += bench::VendaAmostra(Numero(itens), itens, ChaveVenda(Numero(itens)));
    return sql;
}

// The database, the session and the folders every benchmark works on.
struct Ambiente {
    fs::path raiz;
    fs::path pastaXml;
    std::unique_ptr<foundation::SqlConnection> conexao;
    TConfigECF config;
    std::map<int, std::string> assinadas;  // items -> the note signed at set-up, QR placeholders in it
    std::shared_ptr<foundation::ui::RecordingUserInterface> ui =
        std::make_shared<foundation::ui::RecordingUserInterface>();
};
Ambiente* g_ambiente = nullptr;

ContextoGeracao NovoContexto(const TConfigECF& config) {
    ContextoGeracao contexto;
    contexto.codEmpresa = config.CodEmpresa;
    contexto.versaoLayout = config.VersaoLayout;
    contexto.versaoApl = config.VersaoApl;
    contexto.tipoAmbiente = config.TipoAmbiente;
    contexto.ufWS = config.UFWS;
    return contexto;
}

// The assembly of the sale into XML_NFCE<n>_01.XML; its key.
std::string Montar(Ambiente& a, const std::string& numero) {
    foundation::SqlQuery query(*a.conexao);
    ContextoGeracao contexto = NovoContexto(a.config);
    std::string chave, erro;
    TClassGerarXmlNFCe::GerarNFCe(*a.conexao, query, contexto, a.config, numero, "01", chave, false, false, erro);
    if (!erro.empty()) throw std::runtime_error("GerarNFCe " + numero + ": " + erro);
    return chave;
}

void Preparar(Ambiente& a) {
    const fs::path programa = bench::PrepararPastas(a, "geracao-bench", NFCE_SIGNER_STANDIN);

    const fs::path banco = a.raiz / "banco.fdb";
    bench::CriarBanco(banco, LinhasVendas(a.pastaXml));
    a.config = bench::AbrirLoja(banco, a.conexao, a.ui);

    // Each sale once through the whole road (it must end well), then
    // assembled and signed once more for the QR step's signed text.
    const std::string pasta = a.config.DiretorioXMLComBarra();
    for (int itens : {10, 100}) {
        const std::string numero = Numero(itens);
        std::vector<std::string> numeros, series, chaves;
        std::string erro;
        TClassGerarXmlNFCe::GerarXMLNFe(*a.conexao, numero, "01", a.config, numeros, series, chaves, false, false,
                                        erro);
        if (!erro.empty()) throw std::runtime_error("GerarXMLNFe " + numero + ": " + erro);
        if (chaves.size() != 1 || chaves[0] != ChaveVenda(numero))
            throw std::runtime_error("GerarXMLNFe " + numero + " did not keep the stored key");
        Montar(a, numero);
        TClassGerarXmlNfe::RemoverXmlnsVazio(ArquivoXmlNFCe(pasta, numero, "01"));
        TClassGerarXmlNFCe::FAssinaNFCe(*a.conexao, pasta, "01", numero, "01", false, false, false, erro);
        a.assinadas[itens] = bench::Ler(ArquivoNFeAssinada(pasta, numero, "01"));
        if (a.assinadas[itens].find("&QR-CODE&") == std::string::npos)
            throw std::runtime_error("the stand-in did not sign note " + numero);
    }
    if (!a.ui->Chamadas().empty()) throw std::runtime_error("message during set-up: " + a.ui->Chamadas().front().texto);
}

// Statements prepared and run per note: the generation's alone.
struct Contagem {
    uint64_t preparadas = 0;
    uint64_t executadas = 0;
    void Somar(const bench::Instrucoes& antes, const bench::Instrucoes& depois) {
        preparadas += depois.preparadas - antes.preparadas;
        executadas += depois.executadas - antes.executadas;
    }
    void Publicar(benchmark::State& state) const {
        const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["preparadas_nota"] = static_cast<double>(preparadas) / n;
        state.counters["executadas_nota"] = static_cast<double>(executadas) / n;
    }
};

// range(1): the mode (see the top of the file).
void BM_Montar(benchmark::State& state) {
    Ambiente& a = *g_ambiente;
    const int itens = static_cast<int>(state.range(0));
    const bool emTransacao = state.range(1) == 1;
    std::unique_ptr<foundation::SqlUnitOfWork> unidadeGeral;
    if (state.range(1) == 2) unidadeGeral = std::make_unique<foundation::SqlUnitOfWork>(*a.conexao);
    const std::string numero = Numero(itens);
    const std::string assinada = a.assinadas.at(itens);
    const std::string arquivoAssinada = ArquivoNFeAssinada(a.config.DiretorioXMLComBarra(), numero, "01");
    std::string qrCode, xml;
    int64_t transacoes = 0;
    Contagem contagem;
    for (auto _ : state) {
        const int64_t antes = bench::ProximaTransacao(*a.conexao);
        if (emTransacao) a.conexao->StartTransaction();
        bool construido = false;
        const auto contagemAntes = bench::ContarInstrucoes(*a.conexao);
        {
            foundation::SqlUnitOfWork nota(*a.conexao);  // assembly and QR step of one note, as GerarXMLNFe runs them
            const std::string chave = Montar(a, numero);
            qrCode.clear();
            xml.clear();
            construido = TClassGerarXmlNFCe::GerarQRCodeNFCe(*a.conexao, NovoContexto(a.config), "01", numero, "01",
                                                             chave, assinada, arquivoAssinada, qrCode, xml);
        }
        contagem.Somar(contagemAntes, bench::ContarInstrucoes(*a.conexao));
        if (emTransacao) a.conexao->Commit();
        transacoes = bench::ProximaTransacao(*a.conexao) - antes;
        if (!construido) {
            state.SkipWithError("the QR code was not built");
            break;
        }
        benchmark::DoNotOptimize(xml);
    }
    if (qrCode.rfind("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + ChaveVenda(numero) + "|2|2|", 0) != 0)
        state.SkipWithError(("unexpected QR code: " + qrCode).c_str());
    contagem.Publicar(state);
    state.counters["itens"] = itens;
    state.counters["bytes_nota"] = static_cast<double>(xml.size());
    state.counters["transacoes_nota"] = static_cast<double>(transacoes);
}

void BM_Assinar(benchmark::State& state) {
    Ambiente& a = *g_ambiente;
    const int itens = static_cast<int>(state.range(0));
    const std::string numero = Numero(itens);
    const std::string pasta = a.config.DiretorioXMLComBarra();
    const std::string arquivoAssinada = ArquivoNFeAssinada(pasta, numero, "01");
    Montar(a, numero);
    TClassGerarXmlNfe::RemoverXmlnsVazio(ArquivoXmlNFCe(pasta, numero, "01"));
    for (auto _ : state) {
        fs::remove(arquivoAssinada);
        std::string erro;
        TClassGerarXmlNFCe::FAssinaNFCe(*a.conexao, pasta, "01", numero, "01", false, false, false, erro);
        if (!erro.empty() || !fs::exists(arquivoAssinada)) {
            state.SkipWithError(("the note was not signed: " + erro).c_str());
            break;
        }
    }
    state.counters["itens"] = itens;
}

// notasPorUnidade 0: each note its own unit of work (Completa); N: units
// of N notes (Lote).
void Gerar(benchmark::State& state, int notasPorUnidade) {
    Ambiente& a = *g_ambiente;
    const int itens = static_cast<int>(state.range(0));
    const std::string numero = Numero(itens);
    Contagem contagem;
    const auto contagemAntes = bench::ContarInstrucoes(*a.conexao);
    std::unique_ptr<foundation::SqlUnitOfWork> lote;
    int noLote = 0;
    for (auto _ : state) {
        if (notasPorUnidade > 0 && noLote == 0) lote = std::make_unique<foundation::SqlUnitOfWork>(*a.conexao);
        std::vector<std::string> numeros, series, chaves;
        std::string erro;
        TClassGerarXmlNFCe::GerarXMLNFe(*a.conexao, numero, "01", a.config, numeros, series, chaves, false, false,
                                        erro);
        if (notasPorUnidade > 0 && ++noLote == notasPorUnidade) {
            lote.reset();
            noLote = 0;
        }
        if (!erro.empty()) {
            state.SkipWithError(erro.c_str());
            break;
        }
    }
    lote.reset();
    contagem.Somar(contagemAntes, bench::ContarInstrucoes(*a.conexao));
    contagem.Publicar(state);
    state.counters["itens"] = itens;
}

void BM_Completa(benchmark::State& state) { Gerar(state, 0); }
void BM_Lote(benchmark::State& state) { Gerar(state, static_cast<int>(state.range(1))); }

// CPU times are the whole process's (every thread of ours, the embedded
// engine's included; the signer program, a child process, is not in them).
BENCHMARK(BM_Montar)->ArgNames({"itens", "modo"})->ArgsProduct({{10, 100}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Assinar)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Completa)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Lote)->ArgNames({"itens", "notas"})->ArgsProduct({{10, 100}, {20}})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    Ambiente ambiente;
    return bench::ExecutarBenchmarks(argc, argv, ambiente, g_ambiente, Preparar);
}
