#include "bindings/integrador/no_xml.h"

#include <sstream>

#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace bindings::integrador {

using foundation::Erro;

namespace {

std::string Prefixo(const char* nome) {
    const std::string n = nome;
    const size_t dois = n.find(':');
    return dois == std::string::npos ? "" : n.substr(0, dois);
}

std::string Local(const char* nome) {
    const std::string n = nome;
    const size_t dois = n.find(':');
    return dois == std::string::npos ? n : n.substr(dois + 1);
}

// The namespace a prefix stands for at an element: the nearest declaration.
std::string NamespaceDoPrefixo(pugi::xml_node elemento, const std::string& prefixo) {
    const std::string atributo = prefixo.empty() ? "xmlns" : "xmlns:" + prefixo;
    for (pugi::xml_node no = elemento; no && no.type() == pugi::node_element; no = no.parent()) {
        if (pugi::xml_attribute a = no.attribute(atributo.c_str())) return a.value();
    }
    return "";
}

std::string NamespaceDe(pugi::xml_node elemento) { return NamespaceDoPrefixo(elemento, Prefixo(elemento.name())); }

}  // namespace

std::string NoXml::LocalName() const { return Local(elemento_.name()); }

std::string NoXml::NamespaceURI() const { return NamespaceDe(elemento_); }

NoXml NoXml::Filho(const std::string& tag) const {
    const std::string meu = NamespaceURI();
    for (pugi::xml_node filho : elemento_.children()) {
        if (filho.type() != pugi::node_element) continue;
        if (filho.name() != tag && Local(filho.name()) != tag) continue;
        if (meu.empty() || foundation::SameText(NamespaceDe(filho), meu)) return NoXml(documento_, filho);
    }
    const std::string prefixo = Prefixo(elemento_.name());
    const std::string nome = prefixo.empty() ? tag : prefixo + ":" + tag;
    pugi::xml_node pai = elemento_;
    return NoXml(documento_, pai.append_child(nome.c_str()));
}

std::string NoXml::Texto() const {
    pugi::xml_node primeiro = elemento_.first_child();
    if (!primeiro) return "";
    if (primeiro.next_sibling() || (primeiro.type() != pugi::node_pcdata && primeiro.type() != pugi::node_cdata))
        throw Erro("Element does not contain a single text node");
    return primeiro.value();
}

void NoXml::DefinirTexto(const std::string& valor) const {
    pugi::xml_node primeiro = elemento_.first_child();
    if (!primeiro) {
        pugi::xml_node e = elemento_;
        e.append_child(pugi::node_pcdata).set_value(valor.c_str());
        return;
    }
    if (primeiro.next_sibling() || (primeiro.type() != pugi::node_pcdata && primeiro.type() != pugi::node_cdata))
        throw Erro("Element does not contain a single text node");
    primeiro.set_value(valor.c_str());
}

int32_t NoXml::InteiroFilho(const std::string& tag) const {
    const std::string texto = TextoFilho(tag);
    if (texto.empty()) throw Erro("Could not convert variant of type (Null) into type (Integer)");
    return foundation::TextoParaInteiro(foundation::Trim(texto));
}

std::string NoXml::ValorTextoFilho(const std::string& tag) const {
    const std::string texto = TextoFilho(tag);
    if (texto.empty()) throw Erro("Could not convert variant of type (Null) into type (OleStr)");
    return texto;
}

std::string NoXml::Atributo(const std::string& nome) const {
    for (pugi::xml_attribute a : elemento_.attributes())
        if (a.name() == nome || Local(a.name()) == nome) return a.value();
    pugi::xml_node e = elemento_;
    e.append_attribute(nome.c_str());
    return "";
}

void NoXml::DefinirAtributo(const std::string& nome, const std::string& valor) const {
    for (pugi::xml_attribute a : elemento_.attributes()) {
        if (a.name() == nome || Local(a.name()) == nome) {
            a.set_value(valor.c_str());
            return;
        }
    }
    pugi::xml_node e = elemento_;
    e.append_attribute(nome.c_str()) = valor.c_str();
}

std::string NoXml::XML() const {
    pugi::xml_document copia;
    pugi::xml_node no = copia.append_copy(elemento_);
    const std::string prefixo = Prefixo(elemento_.name());
    const std::string declaracao = prefixo.empty() ? "xmlns" : "xmlns:" + prefixo;
    const std::string ns = NamespaceURI();
    if (!ns.empty() && !no.attribute(declaracao.c_str())) no.prepend_attribute(declaracao.c_str()) = ns.c_str();
    std::ostringstream out;
    copia.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

std::shared_ptr<pugi::xml_document> LerDocumentoXml(const std::string& texto) {
    auto documento = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result r = documento->load_string(texto.c_str(), pugi::parse_default | pugi::parse_declaration);
    if (!r) throw Erro(r.description());
    return documento;
}

std::shared_ptr<pugi::xml_document> CarregarDocumentoXml(const std::string& arquivo) {
    auto documento = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result r = documento->load_file(arquivo.c_str(), pugi::parse_default | pugi::parse_declaration);
    if (!r) throw Erro(r.description());
    return documento;
}

pugi::xml_node ElementoDocumento(const pugi::xml_document& documento) {
    pugi::xml_node ultimo;
    for (pugi::xml_node no : documento.children())
        if (no.type() == pugi::node_element) ultimo = no;
    return ultimo;
}

NoXml NovoDocumentoXml(const std::string& raiz) {
    auto documento = std::make_shared<pugi::xml_document>();
    pugi::xml_node declaracao = documento->append_child(pugi::node_declaration);
    declaracao.append_attribute("version") = "1.0";
    return NoXml(documento, documento->append_child(raiz.c_str()));
}

std::string TextoDocumento(const pugi::xml_document& documento) {
    std::ostringstream out;
    documento.save(out, "", pugi::format_raw);
    return out.str();
}

}  // namespace bindings::integrador
