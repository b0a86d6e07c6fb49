#pragma once
#include <string>

#include <pugixml.hpp>

namespace foundation {
class SqlQuery;
struct TFiliais;
}  // namespace foundation

namespace emission {

// The groups around the items that name people and carry free text: who
// else may download the note (autXML) and the additional information
// (infAdic).
struct GrupoInfAdicNFCe {
    // At most one autXML for the accountant of the session's logged branch:
    // its CNPJ when set and not the consumer's document, else its CPF
    // likewise. `documentoConsumidor` is the CPF or CNPJ dest wrote.
    static void GerarGrupoAutXML(pugi::xml_document& documento, pugi::xml_node infNFe,
                                 const std::string& documentoConsumidor);
    // The same for a given branch.
    static void GerarGrupoAutXML(pugi::xml_document& documento, pugi::xml_node infNFe,
                                 const std::string& documentoConsumidor, const foundation::TFiliais& filial);

    // infAdic/infCpl with the header's DadosAdic and then the settings'
    // extra text, each without accents and line breaks; nothing when both
    // are empty. `cabecalho` stands on the sales header row.
    static void GerarGrupoInfAdic(pugi::xml_document& documento, pugi::xml_node infNFe,
                                  foundation::SqlQuery& cabecalho, const std::string& textoExtra);
};

}  // namespace emission
