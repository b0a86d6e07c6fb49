#pragma once
#include <string>

#include <pugixml.hpp>

namespace foundation {
class SqlConnection;
class SqlQuery;
struct TPedido;
}  // namespace foundation

namespace emission {

struct ContextoGeracao;

// The payment groups of layout 3.10: one pag (tPag, vPag and, for cards,
// card) per kind of payment of the sale's closing record.
struct GrupoPagNFCe310 {
    // Appends the pag groups to infNFe: cash less change, cheques, each
    // card document (or the card and agreement amounts as "99" when the
    // sale has none), store credit, and what is left of the note total as
    // "99". `pagamento` stands on the closing record row (no row: nothing
    // was paid), `cabecalho` on the sales header row; `numero` and `serie`
    // are the note's number and series as the caller gives them. The
    // receivables and card look-ups count a failure as no value.
    static void GerarGrupoPagNFCe(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                  pugi::xml_node infNFe, foundation::SqlQuery& pagamento,
                                  foundation::SqlQuery& cabecalho, const ContextoGeracao& contexto,
                                  const std::string& numero, const std::string& serie);

    // Whether the order generates receivables: the operation of its
    // service order's attendance type, else the billing default operation,
    // has GeraRec "S". An order without code generates none.
    static bool PedidoGeraReceber(foundation::SqlConnection& conexao, const foundation::TPedido& pedido);

    // The number under which the sale's receivables were stored: "OS" and
    // the closed service order's id padded to 8, or the order's type and
    // code, when the order generates receivables; otherwise "56", the
    // series in stored form and the note number.
    static std::string NumeroDocumentoReceber(foundation::SqlConnection& conexao, const foundation::TPedido& pedido,
                                              const std::string& numero, const std::string& serie);
};

}  // namespace emission
