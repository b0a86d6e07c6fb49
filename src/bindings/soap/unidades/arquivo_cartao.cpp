// The SOAP declarations of the unit ArquivoCartao (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

// Describes a card file service: operations that send file contents as text and get payment
// records back, plus queries for operators and processed quantities and a download of a
// reconciliation file. The action line has no text, so the default SOAP action is empty, and
// replace-options drops the options in favour of the default one. The request and response
// wrappers are written out as classes here, so a parameter added to an operation must be added to
// its wrapper class too. The list replies are array types named under inline-arrays.
const char kArquivoCartao[] = R"unit(
unit ArquivoCartao
interface ArquivoCartaoWebservice
namespace http://arquivocartao.webservice.quorvix.example/
encoding UTF-8
action
replace-options
operation leituraArquivo(operadora tipoOperadoraCartao, dados text, cnpjsContratos text) -> leituraArquivoResponse
operation leituraArquivoV2(operadora tipoOperadoraCartao, dados text, cnpjsContratos text) -> leituraArquivoV2Response
operation leituraArquivoV3(operadora tipoOperadoraCartao, dados text, cnpjsContratos text, ignoraContratosInexistentes boolean) -> leituraArquivoV2Response
operation leituraArquivoV5(operadora tipoOperadoraCartao, dados text, cnpjsContratos text, ignoraContratosInexistentes boolean) -> leituraArquivoV2Response
operation listaOperadoras() -> listaOperadorasResponse
operation quantidadeProcessada(inicioPeriodo text, finalPeriodo text) -> quantidadeProcessadaResponse
operation baixaArquivoConciliacao(operadora tipoOperadoraCartao, dataReferencia text, tokenAutorizacao text) -> text
types http://arquivocartao.webservice.quorvix.example/
enum tipoOperadoraCartao = REDECARD, CIELO, GETNET, STONE
enum tipoProdutoBandeira = PRODUTO, BANDEIRA
enum tipoMovimentoCartao = PAGAMENTO, CONFIRMACAO, ANTECIPACAO
# request wrappers: a type class named with a "2" and the element class of the wire name
class leituraArquivo2 wire leituraArquivo optional: operadora tipoOperadoraCartao, dados text, cnpjsContratos text
class leituraArquivo extends leituraArquivo2:
class leituraArquivoV22 wire leituraArquivoV2 optional: operadora tipoOperadoraCartao, dados text, cnpjsContratos text
class leituraArquivoV2 extends leituraArquivoV22:
class leituraArquivoV3 extends leituraArquivoV22: ignoraContratosInexistentes boolean
class leituraArquivoV5 extends leituraArquivoV3:
class quantidadeProcessada2 wire quantidadeProcessada optional: inicioPeriodo text, finalPeriodo text
class quantidadeProcessada extends quantidadeProcessada2:
class listaOperadoras2 wire listaOperadoras:
class listaOperadoras extends listaOperadoras2:
class baixaArquivoConciliacao: operadora tipoOperadoraCartao, dataReferencia text, tokenAutorizacao text
class baixaArquivoConciliacaoResponse: return text
array leituraArquivoResponse of retornoPagamentoCartao
array leituraArquivoV2Response of retornoPagamentoCartaoV2
array listaOperadorasResponse of operadoraCartao
array quantidadeProcessadaResponse of quantidadeProcessadaCartao
inline-arrays: leituraArquivoResponse, leituraArquivoV2Response, listaOperadorasResponse, quantidadeProcessadaResponse
class retornoPagamentoCartao optional: dataEnvio date-time, dataMovimento date-time, numeroAutorizacao text, numeroContrato text, numeroDocumento text, numeroParcela integer, numeroRO text, operadora tipoOperadoraCartao, quantidadeParcelas integer, taxaComissao decimal, tipoMovimento tipoMovimentoCartao, valorBruto decimal, valorLiquido decimal
class retornoPagamentoCartaoV2 optional: codigoBandeira text, codigoProdutoOperadora text, dataEnvio date-time, dataMovimento date-time, numeroAutorizacao text, numeroContrato text, numeroDocumento text, numeroParcela integer, numeroRO text, operadora tipoOperadoraCartao, quantidadeParcelas integer, taxaComissao decimal, tipoMovimento tipoMovimentoCartao, valorBruto decimal, valorLiquido decimal, valorOriginal decimal, dataVencimento date-time
class operadoraCartao: descricao text (optional), numero integer, operadora tipoOperadoraCartao (optional), tabelas repeated produtoBandeiraCartao (optional), tamanhoAutorizacao integer, tamanhoDocumento integer
class produtoBandeiraCartao optional: codigo text, descricao text, tipo tipoProdutoBandeira
class quantidadeProcessadaCartao optional: cnpj text, quantidade integer
# the service fault: a type class and the remote exception of the wire name
class ArquivoCartaoException2 wire ArquivoCartaoException:
class ArquivoCartaoException exception extends ArquivoCartaoException2:
)unit";

}  // namespace bindings::soap::unidades
