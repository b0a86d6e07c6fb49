#pragma once
// The texts of the units whose SOAP declarations the program registers,
// one file per unit beside this one.
#include <vector>

namespace bindings::soap::unidades {

extern const char kIuWebServiceIssDigital1[];
extern const char kUIDisponibilizaVersao[];
extern const char kUClassWebServicePedido[];
extern const char kNotificacaoRUZIntf[];
extern const char kWebServiceIntegrador1[];
extern const char kZsi_consulta_pos_rps[];
extern const char kICredisisBoleto[];
extern const char kB2bservice_martins[];
extern const char kArquivoCartao[];
extern const char kAecfprbuscardav[];
extern const char kAecfprimportardocumentosfiscais[];
extern const char kAecfprbuscarlistadav[];
extern const char kAdavtoken[];
extern const char kUClassWebServiceEstoque[];
extern const char kImportaPedidoJava[];

// Every unit's text, in registration order.
const std::vector<const char*>& TextosUnidades();

}  // namespace bindings::soap::unidades
