#include "answers.h"

#include <ctime>
#include <sstream>

#include "fatal.h"

namespace standin {

std::string BrasiliaNow() {
    std::time_t now = std::time(nullptr) - 3 * 3600;
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
    return text;
}

bool CarriesProtocol(int cStat) {
    return cStat == 100 || cStat == 150 || cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303;
}

pugi::xml_node NewAnswer(pugi::xml_document& doc, const char* root, const std::string& versao) {
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node element = doc.append_child(root);
    element.append_attribute("xmlns") = kNfeNamespace;
    element.append_attribute("versao") = versao.c_str();
    return element;
}

void AddText(pugi::xml_node parent, const char* name, const std::string& value) {
    parent.append_child(name).text().set(value.c_str());
}

void AppendProtNFe(pugi::xml_node parent, const Protocol& p, bool amazonasForm) {
    pugi::xml_node prot = parent.append_child("protNFe");
    prot.append_attribute("versao") = "4.00";
    pugi::xml_node inf = prot.append_child("infProt");
    if (!amazonasForm && !p.nProt.empty()) inf.append_attribute("Id") = ("ID" + p.nProt).c_str();
    AddText(inf, "tpAmb", p.tpAmb);
    AddText(inf, "verAplic", kVerAplic);
    AddText(inf, "chNFe", p.key);
    AddText(inf, "dhRecbto", p.dhRecbto);
    if (!amazonasForm && !p.nProt.empty()) AddText(inf, "nProt", p.nProt);
    if (!amazonasForm && !p.digVal.empty()) AddText(inf, "digVal", p.digVal);
    AddText(inf, "cStat", std::to_string(p.cStat));
    AddText(inf, "xMotivo", p.xMotivo);
    if (!p.cMsg.empty()) {
        AddText(inf, "cMsg", p.cMsg);
        AddText(inf, "xMsg", p.xMsg);
    }
}

void AppendFragment(pugi::xml_node parent, const std::string& fragment) {
    pugi::xml_document piece;
    if (!piece.load_buffer(fragment.data(), fragment.size(), pugi::parse_default | pugi::parse_ws_pcdata)) {
        throw Fatal("Estado corrompido: fragmento XML ilegível.");
    }
    parent.append_copy(piece.document_element());
}

std::string ElementText(const pugi::xml_node& element) {
    std::ostringstream out;
    element.print(out, "", pugi::format_raw);
    return out.str();
}

std::string AnswerText(const pugi::xml_document& doc, bool doubledDeclaration) {
    std::ostringstream out;
    if (doubledDeclaration) out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

}  // namespace standin
