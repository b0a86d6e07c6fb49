#pragma once
#include <string>

#include <pugixml.hpp>

#include "emission/xml/contexto_geracao.h"

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

// A product description cut to the 120 characters of xProd; the rest
// opens the item's additional information.
struct CorteDescricao {
    std::string descricao;
    std::string resto;
};

// The discount and surcharge of each item, as the sale gives them before
// rounding, and the sale's totals they add up to. The total group rounds
// each total once and brings the items' written values to it.
class RateioItens {
public:
    RateioItens(double descontoNota, double acrescimoNota)
        : descontoNota_(descontoNota), acrescimoNota_(acrescimoNota) {}

    // vDesc of an item before rounding: its own TOTDESCONTO, else its share
    // of the note's discount and its own discount.
    double Desconto(double totDesconto, double descRateado, double descontoVlr);
    // vOutro of an item before rounding: its own TOTACRESCIMO, else its own
    // surcharge and its share of the order's.
    double Acrescimo(double totAcrescimo, double acrescimoVlr, double percRateio);

    // The sale's discount: the items' own discounts and, when items take
    // shares of it, the note's discount those shares split.
    double TotalDesconto() const;
    // How far the shares may add up away from the note's discount: half a
    // cent each, the most a share kept in cents strays from its part.
    double FolgaDesconto() const { return 0.005 * partilhas_; }
    double TotalAcrescimo() const { return acrescimo_; }

private:
    double descontoNota_;
    double acrescimoNota_;
    double descontoItens_ = 0;  // TOTDESCONTO and DESCONTOVLR of the items
    double acrescimo_ = 0;      // the items' surcharges
    int partilhas_ = 0;         // items that carry a share of the note's discount
    bool algumRateado_ = false; // an item took its discount from the shares
};

// The det groups of an NFC-e: one per item of the sale, with its prod,
// imposto and infAdProd, and the running totals the total group writes.
struct GrupoDet {
    // Opens `itens` on the items of a note (company, number, series as stored).
    static void AbrirItens(foundation::SqlQuery& itens, const std::string& codEmpresa, const std::string& numNF,
                           const std::string& serie);

    // Appends one det per item of `itens` to `infNFe`, adding to
    // contexto.totais. On return `erro` is empty, or holds the reason the
    // note cannot be built.
    static void GerarGrupoDet(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                              pugi::xml_node infNFe, foundation::SqlQuery& cabecalho, foundation::SqlQuery& itens,
                              foundation::SqlQuery& operacao, ContextoGeracao& contexto, const std::string& tpNF,
                              const std::string& codCidadeFilial, const std::string& codEmpresa,
                              const std::string& crt, std::string& erro);

    // Stores the item's benefit code in its own transaction; a failure is
    // rolled back and ignored.
    static void GravarCodigoBeneficio(foundation::SqlConnection& conexao, const std::string& codigo, int idItem,
                                      const std::string& codGrade, const std::string& codProd,
                                      const std::string& serie, const std::string& numNF,
                                      const std::string& codEmpresa);

    static CorteDescricao CortarDescricao(const std::string& descricao);
};

}  // namespace emission
