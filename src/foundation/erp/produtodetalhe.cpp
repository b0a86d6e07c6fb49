/*
 * Binds the members of a product's detail record to property names and loads one such record by
 * product code. The look-up runs a parameterised query on the connection the DAO was given and
 * passes the fetched row to ReadRow, which fills a newly made record. The caller gets either a
 * record it owns or null, so a product without a detail row is an ordinary result and not an
 * error.
 */
#include "foundation/erp/produtodetalhe.h"

#include "foundation/database/entity_rows.h"
#include "foundation/database/sql_query.h"

namespace foundation {

// The table is a function-local static, built on the first call and handed out by reference
// afterwards. Code that works through the table sees only the members listed here, so a field
// added to the struct needs an entry as well.
const PropertyTable& TProdutodetalhe::Properties() {
    // The member pointer is checked by the compiler, but the quoted name is plain text: a typing
    // slip there still compiles.
    static const EntityTable<TProdutodetalhe> table("TProdutodetalhe", {
        Prop<&TProdutodetalhe::Codprod>("Codprod"),
        Prop<&TProdutodetalhe::Controlereceituario>("Controlereceituario"),
        Prop<&TProdutodetalhe::Codigoatividade>("Codigoatividade"),
        Prop<&TProdutodetalhe::Codigolistaservico>("Codigolistaservico"),
        Prop<&TProdutodetalhe::Codpromocao>("Codpromocao"),
        Prop<&TProdutodetalhe::Espelhomercserv>("Espelhomercserv"),
        Prop<&TProdutodetalhe::Importadoportoseguro>("Importadoportoseguro"),
        Prop<&TProdutodetalhe::Aliqpis>("Aliqpis"),
        Prop<&TProdutodetalhe::Pis_cst>("Pis_cst"),
        Prop<&TProdutodetalhe::Pis_st>("Pis_st"),
        Prop<&TProdutodetalhe::Aliqcofins>("Aliqcofins"),
        Prop<&TProdutodetalhe::Cofins_cst>("Cofins_cst"),
        Prop<&TProdutodetalhe::Cofins_st>("Cofins_st"),
        Prop<&TProdutodetalhe::Codcsosn>("Codcsosn"),
        Prop<&TProdutodetalhe::Precomaxvenda>("Precomaxvenda"),
        Prop<&TProdutodetalhe::Pontobonus>("Pontobonus"),
        Prop<&TProdutodetalhe::Reduzbcicmsfrete>("Reduzbcicmsfrete"),
        Prop<&TProdutodetalhe::Pisent_cst>("Pisent_cst"),
        Prop<&TProdutodetalhe::Cofinsent_cst>("Cofinsent_cst"),
        Prop<&TProdutodetalhe::Pisent_st>("Pisent_st"),
        Prop<&TProdutodetalhe::Cofinsent_st>("Cofinsent_st"),
        Prop<&TProdutodetalhe::Aliqpisent>("Aliqpisent"),
        Prop<&TProdutodetalhe::Aliqcofinsent>("Aliqcofinsent"),
        Prop<&TProdutodetalhe::Tributacao>("Tributacao"),
        Prop<&TProdutodetalhe::Codcfps>("Codcfps"),
        Prop<&TProdutodetalhe::Codigonbs>("Codigonbs"),
        Prop<&TProdutodetalhe::Codcidade_usonfse>("Codcidade_usonfse"),
        Prop<&TProdutodetalhe::Percbaseredst>("Percbaseredst"),
        Prop<&TProdutodetalhe::Percbaseredst1>("Percbaseredst1"),
        Prop<&TProdutodetalhe::Percbaseredst2>("Percbaseredst2"),
        Prop<&TProdutodetalhe::Percbaseredst3>("Percbaseredst3"),
        Prop<&TProdutodetalhe::Percbaseredst4>("Percbaseredst4"),
        Prop<&TProdutodetalhe::incidempdobem>("incidempdobem"),
        Prop<&TProdutodetalhe::TributacaoMonofasica>("TributacaoMonofasica"),
        Prop<&TProdutodetalhe::VlrPautaFiscal>("VlrPautaFiscal"),
    });
    return table;
}

std::unique_ptr<TProdutodetalhe> TProdutodetalheDao::buscaPorProduto(const std::string& codProd) {
    // The code is bound as a parameter, so quotes inside it cannot alter the statement.
    SqlQuery query(*conexao_, "SELECT * FROM PRODUTODETALHE WHERE CODPROD = :CODPROD");
    query.ParamByName("CODPROD").SetString(codProd);
    query.Open();
    // Tested before the record is made, so that no row gives null and never a blank record. When
    // there are rows, only the one current after Open is read.
    if (query.IsEmpty()) return nullptr;
    auto detalhe = std::make_unique<TProdutodetalhe>();
    ReadRow(query, *detalhe, NullColumns::Clear);
    return detalhe;
}

}  // namespace foundation
