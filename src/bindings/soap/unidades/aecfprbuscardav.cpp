// The SOAP declarations of the unit aecfprbuscardav (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

// Describes, as directive text for the unit reader, a service with one operation: Execute takes a
// request object and answers with buscarDAV. That reply gathers the customer, an array of produto,
// the formPag payment block, an erro block and a log whose entries each hold a produto of their
// own. The types fall under two namespaces. A types line governs the type lines after it, so
// moving a class across the second types line changes its namespace. buscarDAV sits in the second
// group and reaches back to produto and ECFSdDAVLogDav in the first.
const char kAecfprbuscardav[] = R"unit(
unit aecfprbuscardav
interface ECFPrBuscarDAVSoapPort
namespace PortoCAPS
encoding UTF-8
action PortoCAPSaction/AECFPRBUSCARDAV.Execute
option document
operation Execute(parameters ECFPrBuscarDAV_Execute) -> buscarDAV
types PORTOSEGURO_WEBCAPS_CAPS_Producao
class produto: cProd, DataInclusao, situacaoTributaria, indicadorCancelamento text, numeroCasasQuantidade, numeroCasasValor, numeroOrdem integer, xProd text, totalItem double, cProdECF text, grupo grupo, subgrupo subGrupo, clas, CST text, VBC, pICMS, ISS double, NBS integer, ISSRetido, codServico, descServico, codSubItemServico, descSubItemServico text, vlrIR 16-bit integer, CNAE, listaServ, uCom, uVen text, vFator double, tFator text, qCom, vUnCom, vUnVen double, NCM, CFOP, CSOSN text, vDesc, vAcresc, vSuframa, vSTIcms double, marca marca, modelo modelo, veiculo veiculo, tipo ECFSdDAVVeiculoTipo, xStatus 8-bit integer, valorRegional, valorSegurado, valorUnitario double, codCest text
class ECFSdDAVLogDav: produtoItem produto, dataAlteracao, dataHoraAlteracao, tipoAlteracao text
class grupo: cGrupo integer, xGrupo text
class subGrupo: cSubgrupo, cGrupo integer, xSubgrupo text
class marca: cMarca integer, xMarca text
class modelo: cModelo, cMarca integer, xModelo text
class ECFSdDAVVeiculoTipo: cTipo, cMarca integer, xTipo text
class veiculo: cVeiculo 64-bit integer, cModeloCodigo integer, anoFabricacao 16-bit integer, placa text, nRenavam 64-bit integer, catVeiculo 8-bit integer
array ArrayOfproduto of produto
array ArrayOfECFSdDAVLogDav of ECFSdDAVLogDav
types PortoCAPS
class buscarDAV: DAV text, DAVSts 8-bit integer, OS text, emp integer, cliente cliente, produto array of produto, formpag formPag, erro erro, logAlteracoes array of ECFSdDAVLogDav
class cliente: CNPJ, CPF, xNome, xFant, xLgr, nro, xCpl, xBairro text, cMun integer, xMun, UF, CEP, fone, email, IE, IM text
class erro: cErro 16-bit integer, xErro text
class dinheiro: valor double
class cartao: valor double, xAdmin text, parc 16-bit integer, tipo text
class formPag: dinheiro dinheiro, cheque cheque, cartao array of cartao, vAcresc, vDesc, totalPed double
class cheque: valor double
array ArrayOfcartao of cartao
class ECFPrBuscarDAV_Execute wire ECFPrBuscarDAV.Execute: Dav integer, Emp integer, Empresaemissao 16-bit integer, Tokendav text
literal-parameter: ECFPrBuscarDAV_Execute
)unit";

}  // namespace bindings::soap::unidades
