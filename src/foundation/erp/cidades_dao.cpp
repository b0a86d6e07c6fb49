/*
 * Looks up one city by its code with a bound parameter and copies the row into a new record owned
 * by the caller; an empty result gives null.
 */
#include "foundation/erp/cidades_dao.h"

#include "foundation/database/sql_query.h"
#include "foundation/erp/leitura_registro.h"

namespace foundation {

std::unique_ptr<TCidades> TCidadesDao::buscaPorCodigo(const std::string& codcidade) {
    SqlQuery query(*conexao_, "SELECT * FROM Cidades WHERE CODCIDADE = :CODCIDADE");
    query.ParamByName("CODCIDADE").SetString(codcidade);
    query.Open();
    if (query.IsEmpty()) return nullptr;
    auto registro = std::make_unique<TCidades>();
    LerRegistro(query, *registro);
    return registro;
}

}  // namespace foundation
