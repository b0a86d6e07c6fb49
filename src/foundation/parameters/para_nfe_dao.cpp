/*
 * Loads one company's PARANFE row into a TParanfe; when there is none, it returns a default record
 * instead of null, so callers can dereference the result at once.
 */
#include "foundation/parameters/para_nfe_dao.h"

#include "foundation/database/sql_query.h"
#include "foundation/erp/leitura_registro.h"

namespace foundation {

std::unique_ptr<TParanfe> TParanfeDao::buscaPorEmpresa(const std::string& codEmpresa) {
    SqlQuery query(*conexao_, "SELECT * FROM Paranfe WHERE CODEMPRESA = :CODEMPRESA");
    query.ParamByName("CODEMPRESA").SetString(codEmpresa);
    query.Open();
    if (query.IsEmpty()) return std::make_unique<TParanfe>();
    auto registro = std::make_unique<TParanfe>();
    LerRegistro(query, *registro);
    return registro;
}

}  // namespace foundation
