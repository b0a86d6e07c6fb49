#pragma once
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "emission/xml/nfce/modelo_pagamento.h"
#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

// The note whose payments are read.
struct EntradaPagamento {
    std::string codEmpresa;
    std::string tipoPedido;  // empty or "VP": a note grouping several orders
    std::string codPedido;
    std::string codCliente;
    foundation::DateTime dataEmissao;
    std::string numeroNota;
    std::string serie;
    double vNF = 0;        // the note's total as the totals group wrote it
    bool boleto = true;    // receivables may be written as "15" outside NFC-e emission
    bool pagamentoPadrao = true;  // nothing found: the total as "99" (module "NFC" only)
};

// The date switches and settings one note's payments are read with, fixed
// once per note from the parameter tables and the session.
struct RegrasPagamento {
    bool emissaoNFCe = false;          // session module "NFC" with NFC-e emission on
    bool gravarIndPag = false;         // DATA_NT_1.5(_NFCE) reached
    bool gravarXPag = false;           // DATA_NT_2020.006_1.20(_NFCE) reached
    bool deposito16 = false;           // DATA_NT_2020.006_1.0(_NFCE) reached
    bool semPagamentoZero = false;     // layout 4.00 and DATA_NT_1.6 reached
    bool nt2024AntesDeHoje = false;    // DATA_NT_2024.0107 lies before today
    bool receberAVistaComoDinheiro = false;  // RECEBERAVISTACOMODINHEIRO_NFE = 1
    bool cartaoPix = false;            // TAG_CARD_PIX_NT_2023.004_NFE = 1
    bool enviarCNPJCartao = false;     // the branch's state is in UF_ENVIACNPJADMCARTAO
    std::string codigoReceber;         // the default receivable code, "99" or "15"

    static RegrasPagamento Ler(foundation::SqlConnection& conexao, const std::string& codEmpresa);
};

// The pag group of layout 4.00: reads the billing records of the order
// (or of the grouped note) behind a note, turns each payment kind into
// detPag entries and completes them so that the paid amount minus the
// change equals the note's total.
struct TPagamentoNFCe {
    // Appends pag to `pai`. A failing read raises and appends nothing.
    static void GerarGrupoPag(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                              pugi::xml_node pai, const EntradaPagamento& entrada);
    // The same with the rules already read (tests, and callers that hold them).
    static void GerarGrupoPag(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                              pugi::xml_node pai, const EntradaPagamento& entrada, const RegrasPagamento& regras);
    // The finished model: sum of vPag minus vTroco equals vNF.
    static TPag MontarPagamentos(foundation::SqlConnection& conexao, const EntradaPagamento& entrada,
                                 const RegrasPagamento& regras);
    // The payments as the billing records give them.
    static void LerPagamentos(TPag& pag, foundation::SqlConnection& conexao, const EntradaPagamento& entrada,
                              const RegrasPagamento& regras);
    // Reads one document (an order or a grouped note) and, for an order not
    // yet covered, its related documents. True when the payments now cover
    // vNF. `lidos` holds the documents already read, so a chain of imports
    // that loops back is read once.
    static bool LerPagamentosDocumento(TPag& pag, foundation::SqlConnection& conexao,
                                       const EntradaPagamento& documento, const std::string& tipoPedidoExterno,
                                       const RegrasPagamento& regras, std::set<std::string>& lidos);
    // Adds the rows' payments: consecutive rows of one kind merge.
    static void AdicionarPagamentos(TPag& pag, const std::vector<LinhaPagamento>& linhas, bool trocoSemPagamento,
                                    const RegrasPagamento& regras);
    static double SomaPagamentos(const TColdetpag& entradas);

    // The rows of an open query with the payment columns.
    static std::vector<LinhaPagamento> LerLinhas(foundation::SqlQuery& consulta);
};

}  // namespace emission
