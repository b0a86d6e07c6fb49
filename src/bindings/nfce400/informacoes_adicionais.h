/*
 * Typed view of the note's additional-information group; its two getters return the text of the
 * element they are named after.
 */
#pragma once
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"

namespace bindings::nfce400 {

class IXMLInfAdic : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLInfAdic";
    using TXMLNode::TXMLNode;

    std::string infAdFisco() const { return Texto("infAdFisco"); }
    std::string infCpl() const { return Texto("infCpl"); }
};

}  // namespace bindings::nfce400
