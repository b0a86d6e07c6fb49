// The SOAP declarations of the unit NotificacaoRUZIntf (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

const char kNotificacaoRUZIntf[] = R"unit(
unit NotificacaoRUZIntf
# no namespace given: the registry gives the unit's default one
interface INotificacaoRUZ
operation PEnviaPedidosPendentes(VFEmpresa text)
operation PEnviaTodosPedidosPendentes()
)unit";

}  // namespace bindings::soap::unidades
