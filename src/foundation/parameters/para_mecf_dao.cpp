/*
 * Loads the PARAMECF row of one company into a TParamecf, or returns null when that company has
 * none.
 */
#include "foundation/parameters/para_mecf_dao.h"

#include "foundation/database/sql_query.h"
#include "foundation/erp/leitura_registro.h"

namespace foundation {

std::unique_ptr<TParamecf> TParamecfDao::buscaPorEmpresa(const std::string& codEmpresa) {
    SqlQuery query(*conexao_, "Select * From  Paramecf          Where CODEMPRESA = :CODEMPRESA ");
    query.ParamByName("CODEMPRESA").SetString(codEmpresa);
    query.Open();
    if (query.IsEmpty()) return nullptr;
    auto registro = std::make_unique<TParamecf>();
    // Must run before the column check below, whose "N" has to be the last value written to
    // Utilizapafecf.
    LerRegistro(query, *registro);
    // A database from before the fiscal-printer program column: not used.
    if (!query.HasColumn("Utilizapafecf")) registro->Utilizapafecf = "N";
    return registro;
}

}  // namespace foundation
