#include "bindings/integrador/integrador_resposta.h"

#include "foundation/util/errors.h"

namespace bindings::integrador {

NoXml CarregarRaizIntegrador(const std::string& arquivo) {
    auto documento = CarregarDocumentoXml(arquivo);
    NoXml raiz(documento, ElementoDocumento(*documento));
    if (!raiz.elemento() || raiz.LocalName() != "Integrador" || !raiz.NamespaceURI().empty())
        throw foundation::Erro("Interface not supported");
    return raiz;
}

}  // namespace bindings::integrador
