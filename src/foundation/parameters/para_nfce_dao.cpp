/*
 * Fetches one company's PARANFCE row by exact code and fills a TParanfce with no column overrides,
 * so properties pair with columns by name; no row gives null.
 */
#include "foundation/parameters/para_nfce_dao.h"

#include "foundation/database/sql_query.h"
#include "foundation/erp/leitura_registro.h"

namespace foundation {

std::unique_ptr<TParanfce> TParanfceDao::buscaPorEmpresa(const std::string& codEmpresa) {
    SqlQuery query(*conexao_, "SELECT * FROM Paranfce WHERE CODEMPRESA = :CODEMPRESA");
    query.ParamByName("CODEMPRESA").SetString(codEmpresa);
    query.Open();
    if (query.IsEmpty()) return nullptr;
    auto registro = std::make_unique<TParanfce>();
    LerRegistro(query, *registro);
    return registro;
}

}  // namespace foundation
