#include "bindings/integrador/envelope_soap.h"

#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace bindings::integrador::soap12 {

const char* const kNamespaceSoap12 = "http://www.w3.org/2003/05/soap-envelope";

TXMLEnvelopeType LoadEnvelopeSoap(const std::string& texto) {
    auto documento = LerDocumentoXml(texto);
    NoXml raiz(documento, ElementoDocumento(*documento));
    if (!raiz.elemento() || raiz.LocalName() != "Envelope" || !foundation::SameText(raiz.NamespaceURI(), kNamespaceSoap12))
        throw foundation::Erro("Interface not supported");
    return TXMLEnvelopeType(raiz);
}

}  // namespace bindings::integrador::soap12
