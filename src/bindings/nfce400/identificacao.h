#pragma once
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"

namespace bindings::nfce400 {

// The note's identification group. Every value is the element's text as
// written; any other field is read by name (Texto("natOp")).
class IXMLIde : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLIde";
    using TXMLNode::TXMLNode;

    std::string dhEmi() const { return Texto("dhEmi"); }
    std::string tpAmb() const { return Texto("tpAmb"); }
};

}  // namespace bindings::nfce400
