// The SOAP declarations of the unit adavtoken (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

const char kAdavtoken[] = R"unit(
unit adavtoken
interface DavTokenSoapPort
namespace Caps
encoding utf-8
action Capsaction/ADAVTOKEN.Execute
option document
operation Execute(Client_id text, Empresacodigo integer, Emissaofiscalcodigo 16-bit integer; out Token text, out Erro text)
)unit";

}  // namespace bindings::soap::unidades
