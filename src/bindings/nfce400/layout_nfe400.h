#pragma once
#include "bindings/core/layout_xml.h"

namespace bindings::nfce400 {

// The NF-e 4.00 binding: every class of its tables, NFe as the root in the
// national NF-e namespace.
const LayoutXML& LayoutNFe400();

}  // namespace bindings::nfce400
