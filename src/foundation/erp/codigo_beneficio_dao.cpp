/*
 * Finds the benefit code row for a state, product and tax code, returning a new record owned by
 * the caller or null.
 */
#include "foundation/erp/codigo_beneficio_dao.h"

#include "foundation/database/entity_rows.h"
#include "foundation/database/sql_query.h"

namespace foundation {

std::unique_ptr<TCodigobeneficio> TCodigobeneficioDAO::buscaCodigo(const std::string& uf, const std::string& codProd,
                                                                   const std::string& codigoTributario) {
    // A blank key returns null without a query; a tax code of just "0", for instance, arrives here
    // empty once its origin digit is cut.
    if (uf.empty() || codProd.empty() || codigoTributario.empty()) return nullptr;
    SqlQuery consulta(conexao_,
                      "SELECT UF, CODPROD, CODIGOTRIBUTARIO, TIPOCODTRIBUTARIO, CODIGOBENEFICIO FROM CODIGOBENEFICIO"
                      " WHERE UF = :UF AND CODPROD = :CODPROD AND CODIGOTRIBUTARIO = :CODIGOTRIBUTARIO");
    consulta.ParamByName("UF").SetString(uf);
    consulta.ParamByName("CODPROD").SetString(codProd);
    consulta.ParamByName("CODIGOTRIBUTARIO").SetString(codigoTributario);
    consulta.Open();
    // Only the first row is read, and the query sets no order among several matches.
    if (consulta.Eof()) return nullptr;
    auto registro = std::make_unique<TCodigobeneficio>();
    ReadRow(consulta, *registro, NullColumns::Clear);
    return registro;
}

}  // namespace foundation
