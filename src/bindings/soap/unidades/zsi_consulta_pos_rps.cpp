// The SOAP declarations of the unit zsi_consulta_pos_rps (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

// Declares one document/literal operation with a fixed action, so a second operation added here
// would share that action. The mt_ classes named in the signature add no fields: a request gets
// CONSULTA_RPS and QTDE_RPS from its dt_ base, and the response gets its three fields the same
// way. The literal-parameter and unqualified lines name the dt_ bases, not the mt_ classes.
const char kZsi_consulta_pos_rps[] = R"unit(
unit zsi_consulta_pos_rps
interface si_Consulta_Pos_Rps_Inb
namespace http://rps.consulta.example.com/CONSULTA_POS_RPS
encoding UTF-8
action http://rps.consulta.example.com/CONSULTA_POS_RPS/si_Consulta_Pos_Rps_Inb/si_Consulta_Pos_Rps_InbRequest
option document
option literal
operation si_Consulta_Pos_Rps_Inb(mt_Consulta_Pos_Rps_Req mt_Consulta_Pos_Rps_Req) -> mt_Consulta_Pos_Rps_Res
types http://rps.consulta.example.com/CONSULTA_POS_RPS
class dt_Consulta_Pos_Rps_Req optional: CONSULTA_RPS, QTDE_RPS text
class mt_Consulta_Pos_Rps_Req extends dt_Consulta_Pos_Rps_Req:
class dt_Consulta_Pos_Rps_Res optional: STATUS, MENSAGEM, POSICAO_RPS text
class mt_Consulta_Pos_Rps_Res extends dt_Consulta_Pos_Rps_Res:
literal-parameter: dt_Consulta_Pos_Rps_Req, dt_Consulta_Pos_Rps_Res
unqualified: dt_Consulta_Pos_Rps_Req, dt_Consulta_Pos_Rps_Res
)unit";

}  // namespace bindings::soap::unidades
