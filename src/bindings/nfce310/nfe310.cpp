/*
 * Loads a 3.10 file against the shared layout and views its root as IXMLNFeType.
 */
#include "bindings/nfce310/nfe310.h"

#include "bindings/nfce310/layout_nfe310.h"

namespace bindings::nfce310 {

IXMLNFeType CarregarNFe310(const std::string& arquivo) {
    return CarregarRaiz(arquivo, LayoutNFe310()).Como<IXMLNFeType>();
}

}  // namespace bindings::nfce310
