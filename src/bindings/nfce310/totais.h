/*
 * Typed getters over the totals of a 3.10 note, reached through IXMLTotalType, which leads to the
 * ICMS totals and to the service totals. Amounts are returned as text, and nothing is summed or
 * compared here.
 */
#pragma once
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"

namespace bindings::nfce310 {

class IXMLICMSTotType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLICMSTotType";
    using TXMLNode::TXMLNode;

    std::string vProd() const { return Texto("vProd"); }
    std::string vDesc() const { return Texto("vDesc"); }
    std::string vOutro() const { return Texto("vOutro"); }
    std::string vNF() const { return Texto("vNF"); }
};

class IXMLISSQNtotType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLISSQNtotType";
    using TXMLNode::TXMLNode;

    // The layout table also lists vBC, vISS and dCompet for this group.
    std::string vServ() const { return Texto("vServ"); }
};

class IXMLTotalType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLTotalType";
    using TXMLNode::TXMLNode;

    IXMLICMSTotType ICMSTot() const { return Filho<IXMLICMSTotType>("ICMSTot"); }
    IXMLISSQNtotType ISSQNtot() const { return Filho<IXMLISSQNtotType>("ISSQNtot"); }
};

}  // namespace bindings::nfce310
