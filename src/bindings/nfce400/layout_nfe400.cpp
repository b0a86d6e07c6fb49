/*
 * Builds the layout from nine class tables on the first call and returns that same object by
 * reference on later ones, so callers share one instance.
 */
#include "bindings/nfce400/layout_nfe400.h"

#include "bindings/nfce400/classes_nfe400.h"

namespace bindings::nfce400 {

const LayoutXML& LayoutNFe400() {
    static const LayoutXML layout("NF-e 4.00", "NFe", kNamespaceNFe, "TXMLTNFe",
                                  {ClassesDocumento(), ClassesIdentificacao(), ClassesPartes(), ClassesItens(),
                                   ClassesICMS(), ClassesOutrosTributos(), ClassesTotaisTransporte(),
                                   ClassesFechamento(), ClassesAssinatura()});
    return layout;
}

}  // namespace bindings::nfce400
