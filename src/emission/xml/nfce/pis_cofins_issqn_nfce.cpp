/*
 * Writes the PIS, COFINS and ISSQN groups of an item under its imposto node. PIS and COFINS share
 * one routine, which takes the tag names as data and lets the CST decide which subgroup and tags
 * are written. ISSQN is worked out from the current row of the item query and from a service-list
 * lookup that comes before any node is created, so a service without an entry leaves the XML as it
 * was. The caller gets amounts back from both paths: a return value for PIS and COFINS, a struct
 * for ISSQN.
 */
#include "emission/xml/nfce/pis_cofins_issqn_nfce.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/funcoes_banco.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

using X = TClassGerarXmlNfe;

// Codes are compared as text, so both digits are needed: "1" or "01 " is not found, and the
// contribution is then left out.
constexpr std::array<std::string_view, 33> kCSTs = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
    "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};

// For these codes the subgroup holds the CST alone, and the amount returned is 0 whatever value
// was passed in.
bool NaoTributado(const std::string& cst) {
    return cst == "04" || cst == "05" || cst == "06" || cst == "07" || cst == "08" || cst == "09";
}

// Names of one of the two contributions: PIS or COFINS.
struct Contribuicao {
    // Also the prefix of the subgroup names: "PIS" and "Aliq" give "PISAliq".
    std::string grupo;     // "PIS"
    std::string aliquota;  // "pPIS"
    std::string valor;     // "vPIS"
};

double GerarGrupo(const Contribuicao& c, pugi::xml_document& documento, pugi::xml_node imposto,
                  const std::string& cst, double base, double aliquota, double valor) {
    // This check comes before the first node is created, so an unknown CST leaves no empty group
    // behind. Its 0 looks the same as that of a non-taxed CST; CSTValido tells them apart.
    if (!GrupoPisCofinsIssqn::CSTValido(cst)) return 0;
    // The amount is cut, not rounded: 1.239 becomes 1.23.
    const double v = X::TruncarDecimais(2, valor);
    pugi::xml_node grupo = X::CriarNo(documento, c.grupo);
    X::AdicionarNo(imposto, grupo);

    // Puts the CST in as soon as the subgroup exists, because the layout wants it ahead of the
    // other tags.
    auto subgrupo = [&](const std::string& sufixo) {
        pugi::xml_node no = X::CriarNo(documento, c.grupo + sufixo);
        X::AdicionarNo(grupo, no);
        X::AdicionarTag(no, "CST", cst);
        return no;
    };
    // The node is passed by value, but a pugi::xml_node is only a handle, so the tags still land
    // in the tree.
    auto porAliquota = [&](pugi::xml_node no) {
        X::AdicionarTag(no, "vBC", X::FormatarDecimal(2, base));
        X::AdicionarTag(no, c.aliquota, X::FormatarDecimal(2, aliquota));
        X::AdicionarTag(no, c.valor, X::FormatarDecimal(2, v));
    };

    // For CST "03" `base` carries a quantity and `aliquota` an amount per unit, not a tax base and
    // a percentage.
    if (cst == "03") {
        pugi::xml_node no = subgrupo("Qtde");
        if (base > 0) {
            // Quantity and rate per unit with the layout's four places: a
            // rate of 0.0864 is no 0.09.
            X::AdicionarTag(no, "qBCProd", X::FormatarDecimal(4, base));
            X::AdicionarTag(no, "vAliqProd", X::FormatarDecimal(4, aliquota));
            X::AdicionarTag(no, c.valor, X::FormatarDecimal(2, v));
        } else {
            X::AdicionarTag(no, "qBCProd", "0.0000");
            X::AdicionarTag(no, "vAliqProd", "0.0000");
            X::AdicionarTag(no, c.valor, "0.00");
        }
        return v;
    }
    if (NaoTributado(cst)) {
        subgrupo("NT");
        return 0;
    }
    // Only "01", "02" and the codes from "49" up get here. CST "01" with base 200, rate 1.5 and
    // value 3 gives PISAliq with 200.00, 1.50 and 3.00; the value is written as passed, not
    // recalculated from base and rate.
    porAliquota(subgrupo(cst == "01" || cst == "02" ? "Aliq" : "Outr"));
    return v;
}

}  // namespace

bool GrupoPisCofinsIssqn::CSTValido(const std::string& cst) {
    return std::find(kCSTs.begin(), kCSTs.end(), cst) != kCSTs.end();
}

double GrupoPisCofinsIssqn::GerarGrupoPIS(pugi::xml_document& documento, pugi::xml_node imposto,
                                          const std::string& cst, double base, double aliquota, double valor) {
    return GerarGrupo({"PIS", "pPIS", "vPIS"}, documento, imposto, cst, base, aliquota, valor);
}

double GrupoPisCofinsIssqn::GerarGrupoCOFINS(pugi::xml_document& documento, pugi::xml_node imposto,
                                             const std::string& cst, double base, double aliquota, double valor) {
    return GerarGrupo({"COFINS", "pCOFINS", "vCOFINS"}, documento, imposto, cst, base, aliquota, valor);
}

double GrupoPisCofinsIssqn::CalcularRateioItem(double valorItem) {
    // The item's value already carries its shares of the note's discount
    // and surcharge: taking them again would count them twice.
    return valorItem < -0.001 ? 0 : valorItem;
}

bool GrupoPisCofinsIssqn::GerarGrupoISSQN(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                          pugi::xml_node imposto, foundation::SqlQuery& itens, double valorItem,
                                          const std::string& codCidadeFilial, const std::string& codEmpresa,
                                          foundation::SqlQuery& /*cabecalho*/, bool issRetido,
                                          ValoresISSQN* escritos) {
    // `itens` must already stand on the service item's row. The rate is a percentage: an item of
    // 200 at 5 gives an ISS of 10.
    const double aliquota = itens.FieldByName("ALIQISS").AsFloat();
    const double base = CalcularRateioItem(valorItem);
    const double valorISS = aliquota / 100 * base;
    const double retido = issRetido ? aliquota * valorItem / 100 : 0;

    foundation::TListaServicoNfse lista;
    foundation::BuscarListaServicosNfse(conexao, itens.FieldByName("CODPROD").AsString(), codEmpresa, lista, "");
    // A code made only of blanks counts as no entry too.
    if (foundation::Trim(lista.CodigoListaServico).empty()) return false;

    pugi::xml_node issqn = X::CriarNo(documento, "ISSQN");
    X::AdicionarTag(issqn, "vBC", X::FormatarDecimal(2, base));
    X::AdicionarTag(issqn, "vAliq", X::FormatarDecimal(2, aliquota));
    X::AdicionarTag(issqn, "vISSQN", X::FormatarDecimal(2, valorISS));
    X::AdicionarTag(issqn, "cMunFG", codCidadeFilial);
    // The layout writes cListServ as NN.NN, hence the width of five: a code such as 1.07 needs its
    // leading zero.
    X::AdicionarTag(issqn, "cListServ", foundation::TFuncoes::ZerosEsquerda(lista.CodigoListaServico, 5));
    // Written even at 0.00, so the total can give it a cent; the total
    // removes it if it stays there (the layout has no zero for it).
    if (issRetido) X::AdicionarTag(issqn, "vISSRet", X::FormatarDecimal(2, retido));
    // The last argument selects the indicator, 1 for indISS and 2 for indIncentivo.
    X::AdicionarTag(issqn, "indISS", X::IndicadoresISSFilial(conexao, codEmpresa, 1));
    X::AdicionarTag(issqn, "indIncentivo", X::IndicadoresISSFilial(conexao, codEmpresa, 2));
    X::AdicionarNo(imposto, issqn);
    // The struct keeps the decimals the tags lose: 33.33 at 5% is handed over as 1.6665.
    if (escritos) *escritos = {base, valorISS, retido};
    return true;
}

}  // namespace emission
