#pragma once
#include <string>

#include <pugixml.hpp>

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

struct ContextoGeracao;

// The total group of an NFC-e: ICMSTot from the sales header and the
// items' running totals, and ISSQNtot with an empty retTrib when the note
// has services.
struct GrupoTotalNFCe {
    // Appends `total` to infNFe. `cabecalho` stands on the sales header row;
    // the running totals, the FCP totals, the layout and the company come
    // from the context, which also receives the note total written as vNF;
    // the items' shares recorded in the context are brought to add up to
    // their totals. `crt`, the issuer's tax regime, changes no total.
    // Database failures propagate.
    static void GerarGrupoTotal(pugi::xml_document& documento, pugi::xml_node infNFe,
                                foundation::SqlQuery& cabecalho, ContextoGeracao& contexto,
                                const std::string& crt);

    // Sum of the desonerated ICMS of the note's items marked as desonerated
    // (0 without any). A failure is raised again as
    // "<message>\r<exception class>".
    static double TotalICMSDesonerado(const std::string& codEmpresa, const std::string& numero,
                                      const std::string& serie, foundation::SqlConnection& conexao);
};

}  // namespace emission
