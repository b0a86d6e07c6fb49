// The SOAP declarations of the unit uClassWebServicePedido (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

// Declares an interface whose operations, apart from the parameterless FVerificaAtividade, take a
// TChavePedido key of three text fields and return text or a boolean. The types line puts that
// class in urn:uClassChavePedido, a different namespace from the interface's own.
const char kUClassWebServicePedido[] = R"unit(
unit uClassWebServicePedido
interface IwsPedido
namespace urn:wsPedidoIntf-IwsPedido
encoding utf-8
action urn:wsPedidoIntf-IwsPedido#%operationName%
operation FVerificaAtividade() -> boolean
operation FRetornaPedido(pChavePedido TChavePedido) -> text
operation FRetornaPedidoItem(pChavePedido TChavePedido) -> text
operation FRetornaColConvenios(pChavePedido TChavePedido) -> text
operation FRetornaColFinancimentos(pChavePedido TChavePedido) -> text
operation FAtualizaStatusPedido(pChavePedido TChavePedido) -> boolean
types urn:uClassChavePedido
class TChavePedido: CodEmpresa, CodPedido, TipoPedido text
)unit";

}  // namespace bindings::soap::unidades
