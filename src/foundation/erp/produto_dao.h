#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/database/generic_dao.h"
#include "foundation/database/sql_connection.h"
#include "foundation/erp/produto.h"
#include "foundation/util/date_time.h"

namespace foundation {

class SqlQuery;

// What the product lookup reads from the ERP settings and the session.
struct TConfigPesquisaProduto {
    std::string Codempresaprod;    // PARACAD: "S" codes begin with the company code, "E" with its 2nd character
    std::string Controlegrade;     // PARAFAT
    std::string Precoporfilial;    // PARAFAT: "S" units and barcodes per branch
    std::string Chave1, Chave2, Chave3;  // PARAPESQ: captions of the search keys
    std::string CodEmpresaLogada;  // the logged branch's company code
    DateTime DataSessao;           // the session date (special prices valid on it)
};

// The lookup's settings as the parameter service and the session hold them
// now (a settings table without its row counts as empty settings).
TConfigPesquisaProduto LerConfigPesquisaProduto(SqlConnection& conexao);

// Finds a product from a value typed or scanned at a point of sale.
class TProdutoDaoImpl {
public:
    using FonteConfiguracao = std::function<TConfigPesquisaProduto()>;

    // Reads the settings through the parameter service and the session.
    explicit TProdutoDaoImpl(SqlConnection* conexao);
    // Reads the settings from `configuracao`, asked once per lookup.
    TProdutoDaoImpl(SqlConnection* conexao, FonteConfiguracao configuracao);

    // The product the value stands for, owned by the caller, or null.
    //  - codFilial: when not empty, the branch price of that branch is
    //    loaded and, with prices per branch, its units and barcodes;
    //  - carregarDetalhe: load Produtodetalhe;
    //  - somenteCodigo: look the value up as a product code (zero-padded to
    //    six), not through the company's search order;
    //  - formaCurta: read the short column set and no sub-record;
    //  - semPesquisaCodigo: the configured orders never search by code;
    //  - somenteExistente: nothing found gives null, never a placeholder.
    std::unique_ptr<TProduto> pesquisaProduto(const std::string& valor, const std::string& codFilial,
                                              bool carregarDetalhe, bool somenteCodigo, bool formaCurta,
                                              bool semPesquisaCodigo, bool somenteExistente);

private:
    bool Executar(SqlQuery& query, const std::string& sql, const SqlParametros& parametros);
    // Empty when neither column the statement compares can hold `valor`.
    std::string SqlPorCampo(const std::string& coluna, const std::string& valor, bool formaCurta,
                            const TConfigPesquisaProduto& cfg);
    std::string RestricaoEmpresa(const TConfigPesquisaProduto& cfg, SqlParametros& parametros) const;
    // A column as this database declares it (RDB$FIELDS).
    struct Coluna {
        int tipo = 0;     // RDB$FIELD_TYPE
        int tamanho = 0;  // characters of a text column
        int escala = 0;   // RDB$FIELD_SCALE of a number column (0 or negative)
    };
    // The columns of `tabela` (upper case).
    const std::map<std::string, Coluna>& ColunasDe(const std::string& tabela);
    // False when the column cannot hold `valor` (a text longer than the text
    // column, or no number the number column takes): the database would
    // refuse the comparison, which cannot match anyway.
    bool Cabe(const std::string& valor, const std::string& tabela, const std::string& coluna);
    void CarregarSubRegistros(TProduto& produto, const std::string& codFilial, bool carregarDetalhe,
                              const TConfigPesquisaProduto& cfg);

    SqlConnection* conexao_;  // not owned
    FonteConfiguracao configuracao_;
    std::map<std::string, std::map<std::string, Coluna>> colunas_;  // by table, read once
};

}  // namespace foundation
