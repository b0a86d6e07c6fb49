/*
 * Maps the fiscal classification's members to property names and reads one classification by code.
 * The property table is built on first use and shared by later calls. The lookup binds the code,
 * opens the query and fills a new record from the row, which the caller then owns.
 */
#include "foundation/erp/clasfisc.h"

#include "foundation/database/entity_rows.h"
#include "foundation/database/sql_query.h"

namespace foundation {

const PropertyTable& TClasfisc::Properties() {
    static const EntityTable<TClasfisc> table("TClasfisc", {
        Prop<&TClasfisc::Codclasfis>("Codclasfis"),
        Prop<&TClasfisc::Codnbm>("Codnbm"),
        Prop<&TClasfisc::Aliqipi>("Aliqipi"),
        Prop<&TClasfisc::Pisconfretido>("Pisconfretido"),
        Prop<&TClasfisc::Codigoncm>("Codigoncm"),
        Prop<&TClasfisc::Codnatreceita>("Codnatreceita"),
        Prop<&TClasfisc::Idclasfiscjava>("Idclasfiscjava"),
        Prop<&TClasfisc::Version>("Version"),
        Prop<&TClasfisc::Coddctf_pis>("Coddctf_pis"),
        Prop<&TClasfisc::Coddctf_cofins>("Coddctf_cofins"),
        Prop<&TClasfisc::IdNatReceita>("IdNatReceita"),
    });
    return table;
}

std::unique_ptr<TClasfisc> TClasfiscDao::buscaPorCodigo(const std::string& codClasFis) {
    // The column list repeats the names registered in Properties(), so a property added there
    // needs its column here too.
    SqlQuery query(*conexao_,
                   "SELECT Codclasfis, Codnbm, Aliqipi, Pisconfretido, Codigoncm, Codnatreceita, Idclasfiscjava,\n"
                   "       Version, Coddctf_pis, Coddctf_cofins, IdNatReceita\n"
                   "  FROM Clasfisc\n"
                   " WHERE CODCLASFIS = :CODCLASFIS");
    query.ParamByName("CODCLASFIS").SetString(codClasFis);
    query.Open();
    if (query.IsEmpty()) return nullptr;
    auto classificacao = std::make_unique<TClasfisc>();
    // Clear is passed so that NULL columns are handled explicitly rather than left to the reader's
    // default.
    ReadRow(query, *classificacao, NullColumns::Clear);
    return classificacao;
}

}  // namespace foundation
