/*
 * Reads product units by running the caller's condition against PRODUNID and copying the rows,
 * column by column through the static property table, into a list handed to the caller.
 */
#include "foundation/erp/produnid.h"

#include "foundation/database/entity_rows.h"
#include "foundation/database/sql_query.h"

namespace foundation {

const PropertyTable& TProdunid::Properties() {
    static const EntityTable<TProdunid> table("TProdunid", {
        Prop<&TProdunid::Codprod>("Codprod"),
        Prop<&TProdunid::Unidade>("Unidade"),
        Prop<&TProdunid::Multdivide>("Multdivide"),
        Prop<&TProdunid::Fatorconversao>("Fatorconversao"),
        Prop<&TProdunid::Codempresa>("Codempresa"),
        Prop<&TProdunid::Codbarra>("Codbarra"),
        Prop<&TProdunid::Preco>("Preco"),
        Prop<&TProdunid::Preco2>("Preco2"),
        Prop<&TProdunid::Preco3>("Preco3"),
        Prop<&TProdunid::Preco4>("Preco4"),
    });
    return table;
}

std::unique_ptr<TColProdunid> TProdunidDao::buscaLista(const std::string& condicao, const SqlParametros& parametros) {
    SqlQuery query(*conexao_, " Select * From Produnid ");
    // The keyword is added here, unlike in TPrecosespeciaisDao, whose filter brings its own; a
    // condition that starts with Where would break the statement.
    if (!condicao.empty()) {
        query.AddLine("where");
        query.AddLine(condicao);
    }
    for (const auto& [nome, valor] : parametros) query.ParamByName(nome).SetValue(valor);
    query.Open();
    if (query.IsEmpty()) return nullptr;
    auto lista = std::make_unique<TColProdunid>();
    for (; !query.Eof(); query.Next()) {
        // A new object per row keeps values of the previous row from carrying over.
        TProdunid unidade;
        ReadRow(query, unidade, NullColumns::Clear);
        lista->Add(std::move(unidade));
    }
    return lista;
}

}  // namespace foundation
