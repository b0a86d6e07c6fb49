/*
 * Loads special prices by pairing column names with members in one static table and letting
 * ReadRow fill an object per row from it. The selection rule stays with the caller, who passes the
 * filter text and its parameters together.
 */
#include "foundation/erp/precos_diferenciados.h"

#include "foundation/database/entity_rows.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/texto.h"

namespace foundation {
const PropertyTable& TPrecosespeciais::Properties() {
    static const EntityTable<TPrecosespeciais> table("TPrecosespeciais", {
        Prop<&TPrecosespeciais::Codprod>("Codprod"),
        Prop<&TPrecosespeciais::Codcliente_status>("Codcliente_status"),
        Prop<&TPrecosespeciais::Datainicial>("Datainicial"),
        Prop<&TPrecosespeciais::Datafinal>("Datafinal"),
        Prop<&TPrecosespeciais::Preco>("Preco"),
        Prop<&TPrecosespeciais::Menorpreco>("Menorpreco"),
        Prop<&TPrecosespeciais::Codgrade>("Codgrade"),
    });
    return table;
}

std::unique_ptr<TColPrecosespeciais> TPrecosespeciaisDao::buscaLista(const std::string& filtro,
                                                                    const SqlParametros& parametros) {
    SqlQuery query(*conexao_,
                   "Select Codprod, Codcliente_status, Datainicial, Datafinal, Preco, Menorpreco, Codgrade\n"
                   "  From Precosespeciais");
    // The text follows the From clause unchanged, so it must bring its own Where; a filter of
    // blanks alone counts as empty.
    if (!Trim(filtro).empty()) query.AddLine(filtro);
    // Binding waits until the filter is in place, because the parameter names exist only in its
    // text.
    for (const auto& [nome, valor] : parametros) query.ParamByName(nome).SetValue(valor);
    query.Open();
    if (query.IsEmpty()) return nullptr;
    auto lista = std::make_unique<TColPrecosespeciais>();
    for (; !query.Eof(); query.Next()) {
        TPrecosespeciais preco;
        ReadRow(query, preco, NullColumns::Clear);
        lista->Add(std::move(preco));
    }
    return lista;
}

}  // namespace foundation
