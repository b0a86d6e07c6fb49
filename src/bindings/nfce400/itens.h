#pragma once
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"

namespace bindings::nfce400 {

// An item's product. Quantities and values read exactly as written.
class IXMLProd : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLProd";
    using TXMLNode::TXMLNode;

    std::string cProd() const { return Texto("cProd"); }
    std::string xProd() const { return Texto("xProd"); }
    std::string uCom() const { return Texto("uCom"); }
    std::string qCom() const { return Texto("qCom"); }
    std::string vUnCom() const { return Texto("vUnCom"); }
    std::string vProd() const { return Texto("vProd"); }
};

// An item's ICMS group: one getter per alternative, each creating its group
// when absent; Existe("ICMS00") tells which one the note holds.
class IXMLICMS : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLICMS";
    using TXMLNode::TXMLNode;
};

// An item's taxes.
class IXMLImposto : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLImposto";
    using TXMLNode::TXMLNode;

    std::string vTotTrib() const { return Texto("vTotTrib"); }
    IXMLICMS ICMS() const { return Filho<IXMLICMS>("ICMS"); }
};

// One item of the note; nItem is read as written, not from the position.
class IXMLDet : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLDet";
    using TXMLNode::TXMLNode;

    std::string nItem() const { return Texto("nItem"); }
    IXMLProd prod() const { return Filho<IXMLProd>("prod"); }
    IXMLImposto imposto() const { return Filho<IXMLImposto>("imposto"); }
    std::string infAdProd() const { return Texto("infAdProd"); }
};

using IXMLDetList = TXMLNodeCollection<IXMLDet>;

}  // namespace bindings::nfce400
