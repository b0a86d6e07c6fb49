/*
 * Typed getters over one item of a 3.10 note: IXMLDetType reaches the product group as
 * IXMLProdType and the tax group as a plain TXMLNode. Quantities and amounts are returned as text,
 * while the item number is an integer.
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"

namespace bindings::nfce310 {

class IXMLProdType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLProdType";
    using TXMLNode::TXMLNode;

    // Read through the element's value: an empty or absent code fails.
    std::string cProd() const { return Texto("cProd"); }
    std::string xProd() const { return Texto("xProd"); }
    std::string uCom() const { return Texto("uCom"); }
    std::string qCom() const { return Texto("qCom"); }
    std::string vUnCom() const { return Texto("vUnCom"); }
    std::string vProd() const { return Texto("vProd"); }
};

class IXMLDetType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLDetType";
    using TXMLNode::TXMLNode;

    int32_t nItem() const { return Inteiro("nItem"); }
    IXMLProdType prod() const { return Filho<IXMLProdType>("prod"); }
    // Untyped, since this header declares no class for the tax groups below it.
    TXMLNode imposto() const { return Filho("imposto"); }
};

using IXMLDetTypeList = TXMLNodeCollection<IXMLDetType>;

}  // namespace bindings::nfce310
