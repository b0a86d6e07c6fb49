// The SOAP declarations of the unit IuWebServiceIssDigital1 (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

// Declares one SOAP interface of ten operations that share a shape: a single text parameter named
// Value and a text result. The action line ends in %operationName%, so one template line serves
// all ten instead of one action each. The raw string keeps its line breaks, so the text begins
// with an empty line.
const char kIuWebServiceIssDigital1[] = R"unit(
unit IuWebServiceIssDigital1
interface IuWebServiceIssDigital
namespace urn:uWebServiceIssDigitalIntf-IuWebServiceIssDigital
encoding utf-8
action urn:uWebServiceIssDigitalIntf-IuWebServiceIssDigital#%operationName%
operation RecepcionarLoteRps(Value text) -> text
operation RecepcionarLoteRpsSincrono(Value text) -> text
operation GerarNfse(Value text) -> text
operation CancelarNfse(Value text) -> text
operation SubstituirNfse(Value text) -> text
operation ConsultarLoteRps(Value text) -> text
operation ConsultarNfsePorRps(Value text) -> text
operation ConsultarNfseServicoPrestado(Value text) -> text
operation ConsultarNfseServicoTomado(Value text) -> text
operation ConsultarNfseFaixa(Value text) -> text
)unit";

}  // namespace bindings::soap::unidades
