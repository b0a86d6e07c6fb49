/*
 * Loads a note file against the 4.00 layout and types its root.
 */
#include "bindings/nfce400/nfe.h"

#include "bindings/nfce400/layout_nfe400.h"

namespace bindings::nfce400 {

IXMLTNFe LoadNFe(const std::string& arquivo) { return CarregarRaiz(arquivo, LayoutNFe400()).Como<IXMLTNFe>(); }

}  // namespace bindings::nfce400
