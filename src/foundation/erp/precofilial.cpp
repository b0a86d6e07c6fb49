/*
 * Maps the price record of a product in a branch to its named properties, and reads one such
 * record by company and product code. The lookup binds both codes, opens the query and copies the
 * current row into a new record that the caller owns.
 */
#include "foundation/erp/precofilial.h"

#include "foundation/database/entity_rows.h"
#include "foundation/database/sql_query.h"

namespace foundation {

const PropertyTable& TPrecofilial::Properties() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls reuse the same table. A field added to the record needs its own entry
    // here to be part of the table.
    static const EntityTable<TPrecofilial> table("TPrecofilial", {
        Prop<&TPrecofilial::Codempresa>("Codempresa"),
        Prop<&TPrecofilial::Codprod>("Codprod"),
        Prop<&TPrecofilial::Preco>("Preco"),
        Prop<&TPrecofilial::Preco2>("Preco2"),
        Prop<&TPrecofilial::Preco3>("Preco3"),
        Prop<&TPrecofilial::Preco4>("Preco4"),
        Prop<&TPrecofilial::Descricaopreco>("Descricaopreco"),
        Prop<&TPrecofilial::Descricaopreco2>("Descricaopreco2"),
        Prop<&TPrecofilial::Descricaopreco3>("Descricaopreco3"),
        Prop<&TPrecofilial::Descricaopreco4>("Descricaopreco4"),
        Prop<&TPrecofilial::Lucro>("Lucro"),
        Prop<&TPrecofilial::Lucro2>("Lucro2"),
        Prop<&TPrecofilial::Lucro3>("Lucro3"),
        Prop<&TPrecofilial::Lucro4>("Lucro4"),
        Prop<&TPrecofilial::Datainipromo>("Datainipromo"),
        Prop<&TPrecofilial::Datafimpromo>("Datafimpromo"),
        Prop<&TPrecofilial::Precopromo>("Precopromo"),
        Prop<&TPrecofilial::Preco_anterior>("Preco_anterior"),
        Prop<&TPrecofilial::Data_ult_reajuste>("Data_ult_reajuste"),
        Prop<&TPrecofilial::Codpromocao>("Codpromocao"),
        Prop<&TPrecofilial::PercentDesctoPromocao>("PercentDesctoPromocao"),
        Prop<&TPrecofilial::Markuppreco1>("Markuppreco1"),
        Prop<&TPrecofilial::Markuppreco2>("Markuppreco2"),
        Prop<&TPrecofilial::Markuppreco3>("Markuppreco3"),
        Prop<&TPrecofilial::Markuppreco4>("Markuppreco4"),
    });
    return table;
}

std::unique_ptr<TPrecofilial> TPrecofilialDaoImpl::buscaPrecoFilial(const std::string& codEmpresa,
                                                                   const std::string& codProd) {
    SqlQuery query(*conexao_, "SELECT * FROM PRECOFILIAL WHERE CODEMPRESA = :CODEMPRESA AND CODPROD = :CODPROD");
    // Both codes are bound before Open and never become part of the SQL text, so a quote inside a
    // code cannot change the statement.
    query.ParamByName("CODEMPRESA").SetString(codEmpresa);
    query.ParamByName("CODPROD").SetString(codProd);
    query.Open();
    // Null means that there is no row for this pair, which lets a caller tell a missing price
    // record from one whose prices are 0.
    if (query.IsEmpty()) return nullptr;
    auto preco = std::make_unique<TPrecofilial>();
    // Only the first row is read, as the query is never advanced.
    ReadRow(query, *preco, NullColumns::Clear);
    return preco;
}

}  // namespace foundation
