#include "bindings/nfce400/nfe.h"

#include "bindings/nfce400/layout_nfe400.h"

namespace bindings::nfce400 {

IXMLTNFe LoadNFe(const std::string& arquivo) { return IXMLTNFe(CarregarRaiz(arquivo, LayoutNFe400())); }

}  // namespace bindings::nfce400
