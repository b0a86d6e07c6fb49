/*
 * Typed views of the note's emitter, its address and the consumer, each getter asking TXMLNode for
 * a child by element name. kClasse repeats the class name given in classes_partes.cpp, and the
 * names passed to Texto and Filho are spelled as in that table's arrays. The getters cover part of
 * the listed fields: CEP and email, for instance, have none here.
 */
#pragma once
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"

namespace bindings::nfce400 {

// The emitter's address.
class IXMLTEnderEmi : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLTEnderEmi";
    using TXMLNode::TXMLNode;

    std::string xLgr() const { return Texto("xLgr"); }
    std::string nro() const { return Texto("nro"); }
    std::string xCpl() const { return Texto("xCpl"); }
    std::string xBairro() const { return Texto("xBairro"); }
    std::string cMun() const { return Texto("cMun"); }
    std::string xMun() const { return Texto("xMun"); }
    std::string UF() const { return Texto("UF"); }
};

// The emitter.
class IXMLEmit : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLEmit";
    using TXMLNode::TXMLNode;

    std::string CNPJ() const { return Texto("CNPJ"); }
    std::string xNome() const { return Texto("xNome"); }
    // The name finds the element; the template argument only picks the typed view put over it.
    IXMLTEnderEmi enderEmit() const { return Filho<IXMLTEnderEmi>("enderEmit"); }
    std::string IE() const { return Texto("IE"); }
    std::string IM() const { return Texto("IM"); }
};

// The consumer. A note without one reads an empty group.
class IXMLDest : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLDest";
    using TXMLNode::TXMLNode;

    std::string CNPJ() const { return Texto("CNPJ"); }
    std::string CPF() const { return Texto("CPF"); }
    std::string xNome() const { return Texto("xNome"); }
};

}  // namespace bindings::nfce400
