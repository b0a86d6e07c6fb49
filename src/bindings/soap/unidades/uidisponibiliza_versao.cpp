// The SOAP declarations of the unit UIDisponibilizaVersao (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

const char kUIDisponibilizaVersao[] = R"unit(
unit UIDisponibilizaVersao
interface IwebVersoesClientes
namespace urn:webVersoesClientesIntf-IwebVersoesClientes
encoding utf-8
# one action for both operations
action urn:webVersoesClientesIntf-IwebVersoesClientes#SincronizaVersao
operation SincronizaVersao(pCodCliente, pModulo, pVersao, pMaquina text) -> boolean
operation SincronizaIdBd(pData, pIdBanco, pCodCliente text) -> boolean
)unit";

}  // namespace bindings::soap::unidades
