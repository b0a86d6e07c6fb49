#pragma once
// The element handle under the Integrador documents and the SOAP envelope:
// an element of a parsed document, with the reading and writing rules of
// the generated bindings:
// - a child element is looked up among the element's children in document
//   order, in the element's own namespace (any namespace when it has none),
//   by qualified or local name; when there is none a new one is appended
//   with the parent's prefix (so an absent and an empty element read alike,
//   and an element of another namespace is never found);
// - a text is the element's single text or CDATA node; an element without
//   nodes reads empty; element children, a comment or several nodes fail
//   with "Element does not contain a single text node";
// - an integer read of an empty text fails with "Could not convert variant
//   of type (Null) into type (Integer)", of a text that is not a number with
//   the integer conversion failure;
// - an attribute is looked up by name whatever its namespace and added,
//   empty, when absent.
// The handle shares the document: it lives as long as any handle.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

namespace bindings::integrador {

class NoXml {
public:
    NoXml() = default;
    NoXml(std::shared_ptr<pugi::xml_document> documento, pugi::xml_node elemento)
        : documento_(std::move(documento)), elemento_(elemento) {}

    pugi::xml_node elemento() const { return elemento_; }
    const std::shared_ptr<pugi::xml_document>& documento() const { return documento_; }
    std::string NodeName() const { return elemento_.name(); }
    std::string LocalName() const;
    // The namespace URI of the element's prefix ("" for none).
    std::string NamespaceURI() const;

    NoXml Filho(const std::string& tag) const;
    std::string Texto() const;
    void DefinirTexto(const std::string& valor) const;
    std::string TextoFilho(const std::string& tag) const { return Filho(tag).Texto(); }
    void DefinirTextoFilho(const std::string& tag, const std::string& valor) const { Filho(tag).DefinirTexto(valor); }
    int32_t InteiroFilho(const std::string& tag) const;
    // A text read through its value: an empty text is the null value and fails.
    std::string ValorTextoFilho(const std::string& tag) const;
    std::string Atributo(const std::string& nome) const;
    void DefinirAtributo(const std::string& nome, const std::string& valor) const;

    // The element with its content as XML text, declaring the namespace of
    // its prefix when an ancestor declared it.
    std::string XML() const;

private:
    std::shared_ptr<pugi::xml_document> documento_;
    pugi::xml_node elemento_;
};

// A parsed document: the XML parser's own message when the text or file
// is not well-formed. `raiz` is its document element (the last element
// child of the document node).
std::shared_ptr<pugi::xml_document> LerDocumentoXml(const std::string& texto);
std::shared_ptr<pugi::xml_document> CarregarDocumentoXml(const std::string& arquivo);
pugi::xml_node ElementoDocumento(const pugi::xml_document& documento);
// A new document (version "1.0") whose document element `raiz` was just made.
NoXml NovoDocumentoXml(const std::string& raiz);

// The XML text of a whole document, as the Integrador documents are written
// (declaration first, no indentation).
std::string TextoDocumento(const pugi::xml_document& documento);

}  // namespace bindings::integrador
