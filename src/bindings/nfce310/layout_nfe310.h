#pragma once
#include "bindings/core/layout_xml.h"

namespace bindings::nfce310 {

// The NF-e 3.10 binding: the groups and elements of an ordinary consumer
// sale, most numeric codes read as integers; NFe as the root in the
// national NF-e namespace.
const LayoutXML& LayoutNFe310();

}  // namespace bindings::nfce310
