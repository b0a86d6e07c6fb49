// Loading a sale of 200 items with their products, the way the emission
// engine's callers load one: the header with its branch, customer and
// seller, then every item with its branch and its product (one product
// look-up per item, with details, units, special prices and fiscal
// classification). Reports the time per sale and the statements the
// connection ran per sale (counted by the connection itself: the sale's
// load is one unit of work, whose reads share one transaction, so the
// engine's transaction counter no longer tells them apart).
//
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DNFCE_BENCH=ON -DNFCE_TESTS=OFF
//   cmake --build build/rel --target erp_sale_bench && build/rel/bench/erp_sale_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_support.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/erp/nfsaidc_dao.h"
#include "foundation/session/sessao.h"

namespace fs = std::filesystem;
using namespace foundation;

namespace {

constexpr int kItens = 200;

fs::path g_banco;

// The ERP database of db/ (schema and sample), then 200 products and a
// sale of 200 items, one per product.
void CriarBanco(const fs::path& arquivo) {
    std::string texto;
    texto += "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, DT_EMISSAO, CODCLIENTE, "
             "CODVENDEDOR, CANCELADO, MODELO) VALUES ('01', '009000', '01', '01009000', '56', '2024-05-10', '000002', "
             "'001', 'N', '65');\n";
    for (int i = 1; i <= kItens; ++i) {
        char codigo[16];
        std::snprintf(codigo, sizeof codigo, "%06d", 500000 + i);
        texto += std::string("INSERT INTO PRODUTO (CODPROD, ATIVO, REFERENCIA, DESCRICAO, TIPOPROD, CODCLASFIS, ") +
                 "UNIDADEENT, UNIDADESAIDA, FATORCONVERSAO, MULTDIVIDE, PRECO, CONTROLESERIE, CONTROLELOTE, GRADE, "
                 "CODTIPOPRODUTO, ESCALARELEVANTE, ENVIARGTIN) VALUES ('" + codigo + "', 'S', 'R" + codigo +
                 "', 'PRODUTO " + codigo + "', 'R', '001', 'UN', 'UN', 1, 'M', 10, 'N', 'N', 0, '00', 1, 1);\n";
        texto += std::string("INSERT INTO PRODUTODETALHE (CODPROD, ALIQPIS, PIS_CST) VALUES ('") + codigo +
                 "', 1.65, '01');\n";
        texto += std::string("INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA, PRECO) VALUES ('") + codigo +
                 "', 'UN', '', '789" + codigo + "', 10);\n";
        texto += "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, SEQUENCIA, CODPROD, TIPOPEDIDO, CODPEDIDO, "
                 "QUANTIDADE, PRECOUNIT, DESCONTOVLR, CODGRADE, CFOP) VALUES ('01', '009000', '01', " +
                 std::to_string(i) + ", " + std::to_string(i) + ", '" + codigo +
                 "', '56', '01009000', 1, 10, 0, '', '5102');\n";
    }
    bench::CriarBanco(arquivo, texto);
}

ConnectionParams Parametros() {
    ConnectionParams p;
    p.database = g_banco.string();
    return p;
}

// emTransacao: the caller loads the sale inside one transaction of its own
// instead of one transaction per statement.
void CarregarVenda(benchmark::State& state, bool emTransacao) {
    SqlConnection conexao(Parametros());
    conexao.Open();
    TSessao::getInstancia().setFilialLogada("01", &conexao);

    // The settings the product look-up keeps for the process are read before the measurement.
    TNfsaidcDao(&conexao).buscaPorChave(foundation::TIdentidadeNota("01", "000123", "01"), true);

    uint64_t consultas = 0;
    int itens = 0;
    for (auto _ : state) {
        const bench::Instrucoes antes = bench::ContarInstrucoes(conexao);
        if (emTransacao) conexao.StartTransaction();
        auto nota = TNfsaidcDao(&conexao).buscaPorChave(foundation::TIdentidadeNota("01", "009000", "01"), true);
        if (emTransacao) conexao.Commit();
        consultas = bench::ContarInstrucoes(conexao).executadas - antes.executadas;
        itens = nota && nota->Itens ? nota->Itens->Count() : 0;
        benchmark::DoNotOptimize(nota);
    }
    if (itens != kItens) state.SkipWithError("the sale did not load its 200 items");
    state.counters["itens"] = itens;
    state.counters["consultas/venda"] = static_cast<double>(consultas);
    state.counters["consultas/item"] = static_cast<double>(consultas) / kItens;
}

void BM_CarregarVenda(benchmark::State& state) { CarregarVenda(state, false); }
void BM_CarregarVendaEmUmaTransacao(benchmark::State& state) { CarregarVenda(state, true); }
BENCHMARK(BM_CarregarVenda)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_CarregarVendaEmUmaTransacao)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    char modelo[] = "/tmp/erp-sale-bench-XXXXXX";
    if (!::mkdtemp(modelo)) return 1;
    const fs::path pasta = modelo;
    g_banco = pasta / "erp.fdb";
    int rc = 0;
    try {
        CriarBanco(g_banco);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    fs::remove_all(pasta);
    return rc;
}
