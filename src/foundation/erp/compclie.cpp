/*
 * Looks up one customer's COMPCLIE row and copies it field by field into a new record the caller
 * owns. Columns that may be absent are tested first, and the city is fetched by a second lookup on
 * the same connection.
 */
#include "foundation/erp/compclie.h"

#include "foundation/database/sql_query.h"
#include "foundation/erp/cidades_dao.h"

namespace foundation {

std::unique_ptr<TCompclie> TCompclieDao::buscaPorCliente(const std::string& codCliente) {
    SqlQuery query(*conexao_, "SELECT * FROM COMPCLIE WHERE CODCLIENTE = :CODCLIENTE");
    query.ParamByName("CODCLIENTE").SetString(codCliente);
    query.Open();
    // No row gives null, so callers must test the result; with several rows only the first is
    // read, as the cursor never advances.
    if (query.IsEmpty()) return nullptr;
    auto c = std::make_unique<TCompclie>();
    c->Codcliente = query.FieldByName("CODCLIENTE").AsString();
    c->Refcomerciais = query.FieldByName("REFCOMERCIAIS").AsString();
    c->Refbancarias = query.FieldByName("REFBANCARIAS").AsString();
    c->Usuario = query.FieldByName("USUARIO").AsString();
    c->Data_lib = query.FieldByName("DATA_LIB").AsDateTime();
    c->Endereconfe = query.FieldByName("ENDERECONFE").AsString();
    c->Numeronfe = query.FieldByName("NUMERONFE").AsString();
    c->Complementonfe = query.FieldByName("COMPLEMENTONFE").AsString();
    c->Importadoportoseguro = query.FieldByName("IMPORTADOPORTOSEGURO").AsString();
    // Columns that older databases lack.
    if (query.HasColumn("BAIRRONFE")) c->Bairronfe = query.FieldByName("BAIRRONFE").AsString();
    if (query.HasColumn("ESTADONFE")) c->Estadonfe = query.FieldByName("ESTADONFE").AsString();
    // The code is stored first because the city lookup takes it from the record. Without the
    // column both members keep their defaults: an empty code and a null city.
    if (query.HasColumn("CODCIDADENFE")) {
        c->Codcidadenfe = query.FieldByName("CODCIDADENFE").AsString();
        c->Cidadenfe = TCidadesDao(*conexao_).buscaPorCodigo(c->Codcidadenfe);
    }
    if (query.HasColumn("CEPNFE")) c->Cepnfe = query.FieldByName("CEPNFE").AsString();
    return c;
}

}  // namespace foundation
