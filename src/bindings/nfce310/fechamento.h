/*
 * Typed getters over the payment and additional-information groups of a 3.10 note. Each one passes
 * its element name to the TXMLNode base, and amounts come back as text, so a caller that
 * calculates has to convert them itself.
 */
#pragma once
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"

namespace bindings::nfce310 {

// One payment group, directly under infNFe.
class IXMLPagType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLPagType";
    using TXMLNode::TXMLNode;

    std::string tPag() const { return Texto("tPag"); }
    std::string vPag() const { return Texto("vPag"); }
};

using IXMLPagTypeList = TXMLNodeCollection<IXMLPagType>;

class IXMLInfAdicType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLInfAdicType";
    using TXMLNode::TXMLNode;

    std::string infCpl() const { return Texto("infCpl"); }
};

}  // namespace bindings::nfce310
