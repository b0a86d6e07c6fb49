// The SOAP declarations of the unit aecfprimportardocumentosfiscais (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

// Describes a service that sends fiscal documents in one call and gets plain text back. The
// request nests from documentoFiscal into arrays of cupomFiscal and nfse; each entry of either has
// its own formPag and a venda, which holds the customer and the array of produto. The two document
// kinds are close but not interchangeable: nDAV is text in cupomFiscal and integer in nfse.
// Several class names also occur in aecfprbuscardav with other fields or types, such as nRenavam,
// which is integer here and 64-bit there, so a change in one unit must not be copied blindly to
// the other.
const char kAecfprimportardocumentosfiscais[] = R"unit(
unit aecfprimportardocumentosfiscais
interface ECFPrImportarDocumentosFiscaisSoapPort
namespace PortoCAPS
encoding UTF-8
action PortoCAPSaction/AECFPRIMPORTARDOCUMENTOSFISCAIS.Execute
option document
operation Execute(Ecfsddocumentofiscal documentoFiscal) -> text
types PortoCAPS
class cheque: valor double
class grupo: cGrupo integer, xGrupo text
class subGrupo: cSubgrupo, cGrupo integer, xSubgrupo text
class marca: cMarca integer, xMarca text
class modelo: cModelo, cMarca integer, xModelo text
class dinheiro: valor double
class cartao: valor double, xAdmin text, parc 16-bit integer, tipo text
class formPag: dinheiro dinheiro, cheque cheque, cartao array of cartao, vAcresc, vDesc, totalPed double
class cliente: CNPJ, CPF, xNome, xFant, xLgr, nro, xBairro text, cMun integer, xMun, UF, CEP, fone, email text
class veiculo: cVeiculo 64-bit integer, cModeloCodigo integer, anoFabricacao 16-bit integer, placa text, nRenavam integer, catVeiculo 8-bit integer
class produto: cProd, xProd, cProdECF text, grupo grupo, subgrupo subGrupo, clas, CST text, VBC, pICMS, ISS double, CNAE, listaServ, uCom, uVen text, vFator double, tFator text, qCom, vUnCom, vUnVen, vDesc, vAcresc double, marca marca, modelo modelo, veiculo veiculo
class venda: cliente cliente, vAcresc, vDesc double, produto array of produto
class cupomFiscal: nCF 64-bit integer, nSerie, dEmissao, sCF, nDAV text, nEmp integer, formPag formPag, venda venda
class nfse: nNF 64-bit integer, serieNF, dEmissao text, nDAV, nEmp integer, formPag formPag, venda venda
class documentoFiscal: cupomFiscal array of cupomFiscal, notaFiscal array of nfse
)unit";

}  // namespace bindings::soap::unidades
