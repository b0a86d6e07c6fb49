#pragma once
#include <string>

#include <pugixml.hpp>

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

// The values an ISSQN group was written from, before rounding.
struct ValoresISSQN {
    double base = 0;     // vBC
    double valor = 0;    // vISSQN
    double retido = 0;   // vISSRet, 0 when the note withholds no ISS
};

// The PIS and COFINS groups of every item and the ISSQN group of a service
// item, written into the item's imposto.
struct GrupoPisCofinsIssqn {
    // One of the 33 CSTs of PIS and COFINS ("01".."09", "49".."56",
    // "60".."67", "70".."75", "98", "99").
    static bool CSTValido(const std::string& cst);

    // The PIS group by CST; returns the value written (VLRPIS cut to 2
    // places), 0 for a non-taxed CST. An unknown CST writes nothing.
    static double GerarGrupoPIS(pugi::xml_document& documento, pugi::xml_node imposto, const std::string& cst,
                                double base, double aliquota, double valor);
    // The same for COFINS.
    static double GerarGrupoCOFINS(pugi::xml_document& documento, pugi::xml_node imposto, const std::string& cst,
                                   double base, double aliquota, double valor);

    // ISS base of a service item: the item's value net of the discount and
    // surcharge it writes (its shares of the note's included); never below 0.
    static double CalcularRateioItem(double valorItem);

    // The ISSQN group of the service item on the current row of `itens`.
    // False, and nothing written, when the service has no entry in the
    // municipal service list: its cListServ would be no valid item and
    // SEFAZ would refuse the note. `escritos`, when given, receives the
    // values the group was written from.
    static bool GerarGrupoISSQN(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                pugi::xml_node imposto, foundation::SqlQuery& itens, double valorItem,
                                const std::string& codCidadeFilial, const std::string& codEmpresa,
                                foundation::SqlQuery& cabecalho, bool issRetido, ValoresISSQN* escritos = nullptr);
};

}  // namespace emission
