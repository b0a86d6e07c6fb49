// The SOAP declarations of the unit aecfprbuscarlistadav (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

// Describes a listing service whose Execute operation takes a company number and two date limits
// and answers with ECFSdListaDAV. The reply holds two parallel arrays, DAVItem for the documents
// and DAVRecursosServicos for their lines, plus an error block. The limits are text in the
// request, while datini and datfim in the reply are date-time, so the two sides need different
// conversions.
const char kAecfprbuscarlistadav[] = R"unit(
unit aecfprbuscarlistadav
interface ECFPrBuscarListaDAVSoapPort
namespace PortoCAPS
encoding UTF-8
action PortoCAPSaction/AECFPRBUSCARLISTADAV.Execute
option document
operation Execute(Emp integer, Datini text, Datfim text) -> ECFSdListaDAV
types PORTO_WEBCAPS
class ECFSdListaDAV: emp integer, datini, datfim date-time, DAVItem array of ECFSdListaDAVItem, DAVRecursosServicos array of ECFSdListaDAVRecursosServicos, erro ECFSdListaDAVErro
class ECFSdListaDAVItem: DAV text, DatEmi date-time, VlrTot double
class ECFSdListaDAVRecursosServicos: emp integer, DAV, CodProd, Descricao, Unidade, SituacaoTributaria text, Aliquota double, IndicadorCancelamento 8-bit integer, DataInclusao date, Item, Quantidade integer, ValorUnit, Desconto, Acrescimo, ValorTotal double, CasasDecimaisQuant, CasasDecimaisValor 16-bit integer
class ECFSdListaDAVErro: cerro 16-bit integer, xerro text
)unit";

}  // namespace bindings::soap::unidades
