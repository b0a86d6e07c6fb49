#pragma once
#include <string>

#include <pugixml.hpp>

#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

// Building blocks that read the ERP beyond the note: the transp group from
// the note's carrier and transport record, the ICMS ST already retained on
// a product (from its latest purchase or sale), and the share of a
// note-level amount that falls on one item.
struct GrupoTransporteNFe : TClassGerarXmlNfe {
    // transp (modFrete, transporta, veicTransp, vol) appended to `pai`.
    // `cabecalho` is the sales header row (TIPOFRETE, CODTRANSPT, NOP,
    // CODCLIENTE).
    static void GerarGrupoTransp(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                 const std::string& serie, const std::string& numero,
                                 const std::string& codEmpresa, foundation::SqlQuery& cabecalho, pugi::xml_node pai);
    // Whether the note may name a vehicle (see NotaTecnica15Vigente).
    static bool GerarVeiculoTransporte(foundation::SqlConnection& conexao, foundation::SqlQuery& cabecalho);
    // State of the city of the vehicle with that plate, or "".
    static std::string EstadoVeiculo(foundation::SqlConnection& conexao, const std::string& placa);
    // The vehicle's RNTC as stored, or "" when it holds nothing but "-", "/"
    // and blanks.
    static std::string RNTCVeiculo(foundation::SqlConnection& conexao, const std::string& placa);

    // Per-unit values of the ST retained on the product (of the logged
    // branch) by the latest purchase or sale up to `dataEmissao`: ST base,
    // ST charged before, the own ICMS and the FCP rate. `modoFCP` reads the
    // FCP-ST columns instead of the ICMS ST ones. Outputs keep the values
    // given when no source has a row. Any failure raises foundation::Erro
    // "Houve um problema no calculo do ST Retido na nota.".
    static void ValoresSTRetido(foundation::SqlConnection& conexao, double& baseUnitaria, double& stAnterior,
                                const foundation::DateTime& dataEmissao, const std::string& produto,
                                const std::string& grade, bool modoFCP, double& aliquotaFCP,
                                double& icmsProprio);

    // `valor` times the item's share of TotalRateado among the note's goods
    // (services never share); with `somenteICMS` only items with an ICMS
    // rate count. 0 when the item is not among them. A note may carry the
    // same product and grade twice: `idItem` (ID_ITEM, when above 0) tells
    // which item, so that the shares of all items add up to `valor`;
    // without it the first matching item is taken.
    static double ProporcaoItem(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                bool somenteICMS, double valor, const std::string& grade,
                                const std::string& produto, const std::string& serie, const std::string& numero,
                                int idItem = 0);

    // The vehicle rule of layout 4.00 applies from PARADIV "DATA_NT_1.5_NFCE"
    // when the program emits NFC-e (module "NFC" with EmissaoNFCe) and
    // PARANFCE's layout is 4.00; otherwise from "DATA_NT_1.5" with
    // PARANFE's layout 4.00. Both layouts are those of the logged branch.
    static bool NotaTecnica15Vigente(foundation::SqlConnection& conexao);
};

}  // namespace emission
