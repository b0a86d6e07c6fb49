#pragma once
#include <string>

#include <pugixml.hpp>

namespace standin {

inline constexpr const char* kNfeNamespace = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char* kVerAplic = "STANDIN-1.0";

// Now in Brasília time, as SEFAZ writes it: "2024-01-15T10:30:00-03:00".
std::string BrasiliaNow();

// True for the status codes that come with a protocol number: authorised
// (100, 150) and denied (110, 301, 302, 303).
bool CarriesProtocol(int cStat);

// infProt of one note.
struct Protocol {
    std::string key;
    std::string tpAmb;
    std::string dhRecbto;
    std::string nProt;   // empty: none
    std::string digVal;  // empty: none
    int cStat = 0;
    std::string xMotivo;
    std::string cMsg;  // empty: no message
    std::string xMsg;
};

// A new answer document: declaration, root element in the national
// namespace with its versao.
pugi::xml_node NewAnswer(pugi::xml_document& doc, const char* root, const std::string& versao);

void AddText(pugi::xml_node parent, const char* name, const std::string& value);

// protNFe with infProt; the Amazonas form has no Id, nProt or digVal.
void AppendProtNFe(pugi::xml_node parent, const Protocol& protocol, bool amazonasForm = false);

// Appends a copy of the element written in `fragment` (no declaration).
void AppendFragment(pugi::xml_node parent, const std::string& fragment);

// The element as text, without declaration or formatting.
std::string ElementText(const pugi::xml_node& element);

// The document as the answer file holds it: UTF-8, one XML declaration
// (two when the scenario asks for the doubled form), no formatting.
std::string AnswerText(const pugi::xml_document& doc, bool doubledDeclaration);

}  // namespace standin
