/*
 * Gathers the separately defined unit texts into one list of pointers, whose order is the
 * registration order.
 */
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

const std::vector<const char*>& TextosUnidades() {
    // Built on the first call only; it stores pointers to static arrays, so no text is copied.
    static const std::vector<const char*> textos = {
        kIuWebServiceIssDigital1,
        kUIDisponibilizaVersao,
        kUClassWebServicePedido,
        kNotificacaoRUZIntf,
        kWebServiceIntegrador1,
        kZsi_consulta_pos_rps,
        kICredisisBoleto,
        kB2bservice_martins,
        kArquivoCartao,
        kAecfprbuscardav,
        kAecfprimportardocumentosfiscais,
        kAecfprbuscarlistadav,
        kAdavtoken,
        kUClassWebServiceEstoque,
        kImportaPedidoJava,
    };
    return textos;
}

}  // namespace bindings::soap::unidades
