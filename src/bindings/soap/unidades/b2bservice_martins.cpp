// The SOAP declarations of the unit b2bservice_martins (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

// Describes an ordering service for partners: access keys and login, customer registration, price
// and stock queries, orders, tracking, boletos and invoice documents. The SOAP action is built per
// operation from the placeholder, so its last part for logarUsuario is logarUsuario. Nearly every
// operation answers with the same class, Retorno, which has one field for each kind of result, so
// the caller must know which field belongs to the call it made. The exceptions are recuperaToken,
// which returns text, and trankingPedido, which returns RetornoTraking.
const char kB2bservice_martins[] = R"unit(
unit b2bservice_martins
interface ServiceSoap
namespace http://b2b.pedidos.example.com/
encoding utf-8
action http://b2b.pedidos.example.com/%operationName%
option document
operation RecuperarChaveAcesso(cnpj, token) -> Retorno
operation recuperaToken(cnpj, email, token) -> text
operation logarUsuario(chpac, cnpj, email, token) -> Retorno
operation cadastrarCliente(chpac, cnpj, email, nome, cep, logradouro, numero, complemento, bairro, cidade, estado, telefone, token) -> Retorno
operation consultarPreco(chpac, cnpj, email text, CondicaoPagamento integer, FilialExpedicao integer, FilialFaturamento integer, token text, produtos ArrayOfMercadoriaGet) -> Retorno
operation consultarEstoque(chpac, cnpj, email text, CondicaoPagamento integer, FilialExpedicao integer, FilialFaturamento integer, token text, produtos ArrayOfMercadoriaGet) -> Retorno
operation trankingPedido(chpac, cnpj, email text, pedidoId integer, token text) -> RetornoTraking
operation consultaBoletosPendente(chpac, cnpj, email, token) -> Retorno
operation cadastrarPedido(chpac, cnpj, email text, CondicaoPagamento integer, FilialDeExpedicao integer, FilialDeFaturamento integer, token text, produtos ArrayOfMercadoriaGet) -> Retorno
operation consultaParceiros(token) -> Retorno
operation validaExisteChaveParceiro(token, CHVPACBTB) -> Retorno
operation cadastrarParceiro(DESPACBTB text, CODCNLVNDINI integer, CODITLCMCVTL integer, PERCALCMS double, PERCALCMSCLINVO double, chaveacesso, token text) -> Retorno
operation atualizarParceiro(CODPACBTB integer, chaveacesso, token text) -> Retorno
operation consultarInfoMercadoriasPorCodigo(chpac, cnpj, token text, Mercadorias ArrayOfLong) -> Retorno
operation consultarInfoMercadoriasPorEAN(chpac, cnpj, token text, Mercadorias ArrayOfString) -> Retorno
operation consultarDANFENotaFiscal(chpac, cnpj, token text, Pedidos ArrayOfLong) -> Retorno
types http://b2b.pedidos.example.com/
array ArrayOfCondPgto of CondPgto
array ArrayOfMercadoria of Mercadoria
array ArrayOfEstoque of Estoque
array ArrayOfTitulosBoleto of titulosBoleto
array ArrayOfParceiros of Parceiros
array ArrayOfMercadoriaInformacoes of MercadoriaInformacoes
array ArrayOfDANFENotaFiscal of DANFENotaFiscal
array ArrayOfMercadoriaGet of MercadoriaGet
array ArrayOfTrackingData of trackingData
array ArrayOfLong of 64-bit-integer
array ArrayOfString of text
class Pedido: Codigo integer
class RetornoToken: StatusToken integer, MensagemToken text, ChaveAcesso text
class Endereco: Cep text, Logradouro text, Numero text, Complemento text, Bairro text, Cidade text, Estado text
class CondPgto: Codigo integer, Descricao text
class Login: ValorComprasMes decimal, Endereco Endereco, PrevisaoEntrega date-time, PrevisaoEntregaTexto text, PedidoEmAberto boolean, RegiaoDistribuicao integer, FilialExpedicao integer, FilialFaturamento integer, CondicoesPagamento ArrayOfCondPgto
class Mercadoria: Estoque boolean, CodigoMercadoria integer, PrecoNormal decimal, PrecoDeCaixa decimal, FreteNormal decimal, FreteCaixaFechada decimal, Mensagem text
class Estoque: CodigoMercadoria integer, Estoque boolean, Mensagem text
class titulosBoleto: LinkBoleto text, Cliente text, NossoNumero integer, TituloCobranca integer, DataVencimento text, DataEmissao text, ValorBoleto text
class Parceiros: CODPACBTB 64-bit integer, despacbtb text, codcnlvndini 64-bit integer, coditlcmcvtl 64-bit integer, percalcms double, datcad date-time, datdst date-time, percalcmsclinvo double, deschvacspacbtb text
class MercadoriaInformacoes: CODIGO_EAN text, CODIGO 64-bit integer, DESCRICAO text, MARCA text, QDE_MIN_VEND 64-bit integer, CONVERSOR_UN_VND integer, QDE_CXA_FECHADA 64-bit integer, END_IMAGEM text, COD_GRUPO integer, DES_GRUPO text, COD_FAMILIA integer, DES_FAMILIA text, FICHA_TECNICA text, IND_QDE_MULTIPLA_VND integer
class DANFENotaFiscal: NUMNOTFSC text, DATIPRNOTFSC text, DESCHVACSNOTFSCETN text
class Retorno extends RetornoToken: Status integer, Mensagem text, Login Login, Mercadorias ArrayOfMercadoria, Estoque ArrayOfEstoque, Pedido Pedido, LinkBoleto text, boletosPendentes ArrayOfTitulosBoleto, Parceiros ArrayOfParceiros, MercadoriasInformacoes ArrayOfMercadoriaInformacoes, DANFENotaFiscal ArrayOfDANFENotaFiscal
class MercadoriaGet: CodigoMercadoria integer, Quantidade integer
class trackingData: DataVenda text, DataPagamento text, DataFaturamento text, DataEntrega text, DataSaiuParaEntrega text, DataConclusao text, DataCancelamento text, DataInicioAnaliseCredito text, DataFimAnaliseCredito text
class RetornoTraking extends RetornoToken: PedidoStatus text, Status integer, Mensagem text, trackingData ArrayOfTrackingData
)unit";

}  // namespace bindings::soap::unidades
