/*
 * Typed getters over the issuer and recipient of a 3.10 note. IXMLEmitType leads on to its address
 * through enderEmit, while IXMLDestType stops at the recipient's tax numbers and name. Values are
 * returned as text, apart from the integer cMun.
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"

namespace bindings::nfce310 {

class IXMLEnderEmitType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLEnderEmitType";
    using TXMLNode::TXMLNode;

    std::string xLgr() const { return Texto("xLgr"); }
    std::string nro() const { return Texto("nro"); }
    std::string xCpl() const { return Texto("xCpl"); }
    std::string xBairro() const { return Texto("xBairro"); }
    int32_t cMun() const { return Inteiro("cMun"); }
    std::string xMun() const { return Texto("xMun"); }
    std::string UF() const { return Texto("UF"); }
};

class IXMLEmitType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLEmitType";
    using TXMLNode::TXMLNode;

    std::string CNPJ() const { return Texto("CNPJ"); }
    std::string xNome() const { return Texto("xNome"); }
    IXMLEnderEmitType enderEmit() const { return Filho<IXMLEnderEmitType>("enderEmit"); }
    std::string IE() const { return Texto("IE"); }
    std::string IM() const { return Texto("IM"); }
};

class IXMLDestType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLDestType";
    using TXMLNode::TXMLNode;

    // CPF identifies a person and CNPJ a company; the class offers both and leaves it to the
    // caller to find out which one the note carries.
    std::string CPF() const { return Texto("CPF"); }
    std::string CNPJ() const { return Texto("CNPJ"); }
    std::string xNome() const { return Texto("xNome"); }
};

}  // namespace bindings::nfce310
