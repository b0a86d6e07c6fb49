#pragma once
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"

namespace bindings::nfce400 {

// One payment: its type code and amount as written.
class IXMLDetPag : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLDetPag";
    using TXMLNode::TXMLNode;

    std::string tPag() const { return Texto("tPag"); }
    std::string vPag() const { return Texto("vPag"); }
};

using IXMLDetPagList = TXMLNodeCollection<IXMLDetPag>;

// The note's payment: the payment details and the change.
class IXMLPag : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLPag";
    using TXMLNode::TXMLNode;

    IXMLDetPagList detPag() const { return Lista<IXMLDetPag>("detPag"); }
    std::string vTroco() const { return Texto("vTroco"); }
};

}  // namespace bindings::nfce400
