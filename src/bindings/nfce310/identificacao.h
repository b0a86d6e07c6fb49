#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"

namespace bindings::nfce310 {

// The note's identification group; the numeric codes are integers, and an
// empty or absent one fails when read.
class IXMLIdeType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLIdeType";
    using TXMLNode::TXMLNode;

    std::string dhEmi() const { return Texto("dhEmi"); }
    // 2 marks the test environment.
    int32_t tpAmb() const { return Inteiro("tpAmb"); }
};

}  // namespace bindings::nfce310
