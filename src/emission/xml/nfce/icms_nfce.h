#pragma once
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "emission/xml/contexto_geracao.h"
#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

// The columns of one item row (NFSAIDI with its product) that the ICMS
// groups read, under the names of the item query.
struct ItemICMS {
    std::string codTribut;          // CODTRIBUT: origin and CST
    std::string codCsosn;           // CODCSOSN: origin and CSOSN
    std::string codProd;            // CODPROD
    std::string codGrade;           // CODGRADE
    std::string unidadeSaida;       // UNIDADESAIDA
    std::string substrib;           // PRODUTO.SUBSTRIB
    std::string motivoDesoneracao;  // MOTIVODESONERACAO
    int icmsDesonerado = 0;         // ICMSDESONERADO (1: desonerated)
    double quantidade = 0;          // QTDE
    double precoUnit = 0;           // PRECOUNIT
    double vlrBaseIcms = 0;         // VLRBASEICMS
    double aliqIcm = 0;             // ALIQICM
    double vlrIcms = 0;             // VLRICMS
    double baseIcm = 0;             // BASEICM (percentage of the base)
    double percIvaSTSaida = 0;      // PERCIVASUBSTRIBSAIDA
    double percBaseST = 0;          // PERCBASEST
    double aliqIcmsST = 0;          // ALIQICMSST
    double vlrBaseIcmsST = 0;       // VLRBASEICMSST
    double vlrIcmsST = 0;           // VLRICMSST
    double precoMaxVenda = 0;       // PRODUTODETALHE.PRECOMAXVENDA
    double aliqFcp = 0;             // ALIQFCP
    double valorFcp = 0;            // VALORFCP
    double aliqFcpST = 0;           // ALIQFCPST
    double valorFcpST = 0;          // VALORFCPST
    double vlrIcmsDesonerado = 0;   // VLRICMSDESONERADO
    double bcMonoRet = 0;           // BCMONORET
    double adRemIcmsRet = 0;        // ADREMICMSRET
    double icmsMonoRet = 0;         // ICMSMONORET

    // The current row of the item query.
    static ItemICMS Ler(const foundation::SqlQuery& itens);
};

// The switches the ICMS groups follow, and the two states they compare.
struct ParametrosICMS {
    bool regraMVA = false;            // MVA of the product register, base not reduced by the operation
    bool substribSaida = false;       // PARACAD.SUBSTRIBSAIDA = "S"
    bool layout400 = true;            // PARANFCE layout "4.00": the FCP elements exist
    bool enviarSTRetido = false;      // withheld-ST base, rate and value of the substitute
    bool notaTecnica2018005 = true;   // vICMSSubstituto exists
    bool enviarICMSEfetivo = false;   // the effective ICMS elements
    std::string ufFilial;             // the logged branch's state
    std::string ufCliente;            // the customer's state (header ESTADO)
};

// Withheld ST of the product's latest purchase or sale, per unit.
struct ValoresSTRetidoUnitario {
    double base = 0;
    double valor = 0;        // the ST (or FCP-ST) charged before
    double aliquotaFCP = 0;
    double icmsProprio = 0;  // the substitute's own ICMS
};

// What the withheld-ST elements need beyond the item row.
struct DadosSTRetido {
    double fatorConversao = 1;       // of the unit of sale; 1 when the unit is unknown
    ValoresSTRetidoUnitario st;      // ICMS ST
    ValoresSTRetidoUnitario fcp;     // FCP-ST
    double aliquotaICMSEstado = 0;   // ALIQICM of the branch's state
    double aliquotaFCP = 0;          // the tax profile's FCP rate, else the product's rate in the state
};

// The ICMS group of one goods item, written into the item's imposto.
struct GrupoICMS {
    // Appends ICMS to `imposto` with the group the item's CST or CSOSN
    // selects. `itens` and `cabecalho` stand on the item and on the sales
    // header (ESTADO, CODOPER, CODEMPRESA, DT_EMISSAO). Database failures
    // of the look-ups are raised to the caller; `erro` is cleared, or names
    // the item when its ICMS-ST has no place in its group (STRecusado).
    static void GerarGrupoICMS(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                               pugi::xml_node imposto, foundation::SqlQuery& itens, foundation::SqlQuery& cabecalho,
                               ContextoGeracao& contexto, const std::string& crt, std::string& erro);

    // The same from values already read: appends ICMS to `imposto`.
    // `dadosST` serves only the groups that carry withheld ST.
    static void EscreverGrupoICMS(pugi::xml_document& documento, pugi::xml_node imposto, const ItemICMS& item,
                                  const ParametrosICMS& parametros, const DadosSTRetido& dadosST,
                                  ContextoGeracao& contexto, const std::string& crt);

    // True when the item's group carries the withheld-ST elements (ICMS60
    // sold within the branch's state, ICMSSN500), the product being under
    // substitution: only then are DadosSTRetido looked up.
    static bool UsaSTRetido(const ItemICMS& item, const ParametrosICMS& parametros, const std::string& crt);
    // "CST 90" or "CSOSN 900" when the item carries ICMS-ST (base or value)
    // under that group, which an NFC-e has no ST elements for (SEFAZ refuses
    // them there); "" otherwise. GerarGrupoICMS refuses such an item.
    static std::string STRecusado(const ItemICMS& item, const std::string& crt);
    // True when the item falls under the Simples Nacional groups and its
    // CSOSN names none of them (the ICMS element would stay empty).
    static bool SimplesSemGrupo(const ItemICMS& item, const std::string& crt);

    // The switches of the item's note, read on `conexao`.
    static ParametrosICMS LerParametros(foundation::SqlConnection& conexao, foundation::SqlQuery& cabecalho,
                                        const ContextoGeracao& contexto);
    // The withheld-ST look-ups of the item.
    static DadosSTRetido LerDadosSTRetido(foundation::SqlConnection& conexao, const ItemICMS& item,
                                          foundation::SqlQuery& cabecalho, const ParametrosICMS& parametros);

    // Simples Nacional groups, written into `icms`.
    static void GerarICMSSN101(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item);
    static void GerarICMSSN102(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item);
    static void GerarICMSSN201(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item,
                               const ParametrosICMS& parametros);
    static void GerarICMSSN202(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item,
                               const ParametrosICMS& parametros);
    static void GerarICMSSN500(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item,
                               const ParametrosICMS& parametros, const DadosSTRetido& dadosST,
                               ContextoGeracao& contexto);
    static void GerarICMSSN900(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item,
                               const ParametrosICMS& parametros);

    // Appends the withheld-ST elements to an ICMS60 or ICMSSN500 group
    // (only for a product under substitution) and adds the withheld FCP-ST,
    // or the item's FCP, to the note's totals in `contexto`.
    static void GerarICMSSTRetido(pugi::xml_document& documento, pugi::xml_node grupo, const ItemICMS& item,
                                  const ParametrosICMS& parametros, const DadosSTRetido& dadosST,
                                  ContextoGeracao& contexto);

    // The date switch of vICMSSubstituto: PARADIV "NOTATECNICA_2018.005_1.10"
    // reached today; a missing date counts as reached.
    static bool NotaTecnica2018005v110Vigente(foundation::SqlConnection& conexao);

    // The look-up of the ST already withheld on a product (per unit, from
    // its latest purchase or sale): connection, out base, out ST charged
    // before, emission date, product, grade, FCP mode, out FCP rate, out
    // own ICMS. Outputs keep their values when nothing is found. The
    // look-up of the purchases and sales (GrupoTransporteNFe::ValoresSTRetido)
    // serves unless a test sets another; nullptr brings it back.
    using ConsultaSTRetido =
        std::function<void(foundation::SqlConnection&, double&, double&, const foundation::DateTime&,
                           const std::string&, const std::string&, bool, double&, double&)>;
    static void DefinirConsultaSTRetido(ConsultaSTRetido consulta);
};

}  // namespace emission
