/*
 * Finds one ESTADOS row by its UF abbreviation and fills a new record from it.
 */
#include "foundation/erp/estados_dao.h"

#include "foundation/database/sql_query.h"
#include "foundation/erp/leitura_registro.h"

namespace foundation {

std::unique_ptr<TEstados> TEstadosDao::buscaPorEstado(const std::string& estado) {
    SqlQuery query(*conexao_, "SELECT * FROM Estados WHERE ESTADO = :ESTADO");
    query.ParamByName("ESTADO").SetString(estado);
    query.Open();
    if (query.IsEmpty()) return nullptr;
    // Created only once a row is known, so callers never get a blank state.
    auto registro = std::make_unique<TEstados>();
    LerRegistro(query, *registro);
    return registro;
}

}  // namespace foundation
