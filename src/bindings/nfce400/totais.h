/*
 * Typed views of the note's totals: IXMLTotal leads to the ICMS and ISSQN groups, whose getters
 * return amounts as text, so a caller converts before adding.
 */
#pragma once
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"

namespace bindings::nfce400 {

// Four of the fields in kICMSTot have a getter; another one is read by name, as in Texto("vICMS").
class IXMLICMSTot : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLICMSTot";
    using TXMLNode::TXMLNode;

    std::string vProd() const { return Texto("vProd"); }
    std::string vDesc() const { return Texto("vDesc"); }
    std::string vOutro() const { return Texto("vOutro"); }
    std::string vNF() const { return Texto("vNF"); }
};

class IXMLISSQNtot : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLISSQNtot";
    using TXMLNode::TXMLNode;

    std::string vServ() const { return Texto("vServ"); }
};

// The note's totals.
class IXMLTotal : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLTotal";
    using TXMLNode::TXMLNode;

    IXMLICMSTot ICMSTot() const { return Filho<IXMLICMSTot>("ICMSTot"); }
    IXMLISSQNtot ISSQNtot() const { return Filho<IXMLISSQNtot>("ISSQNtot"); }
};

}  // namespace bindings::nfce400
