// The SOAP declarations of the unit ICredisisBoleto (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

// Describes a boleto service: fetch, issue, change and write off boletos, singly or in batches.
// Every operation also carries the SOAP header element named header, of class Chave, which holds
// the token and the convenio. Requests describe a boleto with TituloRequest, and replies return it
// as TituloResponse inside BoletoResponse, next to an array of errors. Penalties, interest,
// discounts and grace periods are small classes shared by requests and replies, so changing one of
// them affects both directions.
const char kICredisisBoleto[] = R"unit(
unit ICredisisBoleto
interface CredisisWebService
namespace urn:CredisisBoletoInterface-CredisisWebService
encoding UTF-8
action urn:CredisisBoletoInterface-CredisisWebService#%operationName%
option literal
header Chave header
operation buscarBoleto(boleto BoletoRequest) -> BoletoResponse
operation buscarBoletos(boleto BoletosRequest) -> BoletoResponse
operation alterarBoleto(boleto AlterarBoletoRequest) -> AlterarBoletoResponse
operation gerarBoleto(boleto TituloRequest) -> BoletoResponse
operation gerarBoletos(layout LayoutImpressao; boletos TitulosRequest) -> BoletoResponse
operation baixarBoleto(boleto BaixarBoletoRequest) -> BaixarBoletoResponse
types urn:CredisisBoletoInterface
class Chave: token text, convenio text
text Nossonumero
date Data
enum Especie = 03, 05, 12, 17, 21, 23
enum Tipo = 1, 2, 3
enum TipoOperacao = INCLUSAO, ALTERACAO, BAIXA, BAIXA_MANUAL, CANCELAMENTO
enum TipoPeriodo = emissao, vencimento, cancelamento, baixa_manual, operacao, credito
enum LayoutImpressao = default, carne, 3vias
enum FormatoImpressao = pdf, html
enum tipo2 wire tipo = 1, 2
enum tipoEnvio = NENHUM, CARTORIO
array operacoes of TipoOperacao
array Erros of Erro
array Contatos of Contato
array Operacoes2 wire Operacoes of Operacao2
array Titulos of TituloResponse
array boleto of TituloRequest
class BoletoRequest: idWeb text, grupoParcela text, nossonumero text, layout LayoutImpressao, formato FormatoImpressao
class Periodo: inicio date, fim date, tipo TipoPeriodo
class BoletosRequest: periodo Periodo, operacoes operacoes
class Erro: code text, message text
class Desconto: valor single, data date, tipo Tipo
class Carencia: tipo tipo, dias integer
class Juros: valor single, carencia Carencia, tipo Tipo
class Multa: valor single, carencia Carencia, tipo Tipo
class Endereco: endereco text, bairro text, complemento text, cep text, cidade text, uf text, numero text
class Contato: contato text, tipoContato integer
class Pessoa: nome text, nomeFantasia text, cpfCnpj text, identidade text, dataNascimento text, endereco Endereco, contatos Contatos
class Operacao2 wire Operacao: operacao TipoOperacao, valor single, observacao text, sistema text, status text, dataHora text
class TituloResponse: idWeb text, grupoParcela text, avalista Pessoa, pagador Pessoa, numeroSequencial integer, nossonumero text, linhaDigitavel text, codigoBarras text, documento text, dataEmissao text, dataVencimento text, dataLimitePagamento text, valor single, quantidadeParcelas integer, parcela integer, codigoEspecie Especie, instrucao text, multa Multa, aberto boolean, juros Juros, desconto1 Desconto, desconto2 Desconto, desconto3 Desconto, protesto Carencia, operacoes Operacoes, descricao text
class BoletoResponse: boleto text, erros Erros, titulos Titulos
class AlterarBoletoRequest: idWeb text, valor single, protesto Carencia, dataVencimento date, instrucao text, multa Multa, juros Juros, desconto1 Desconto, desconto2 Desconto, desconto3 Desconto, documento text, dataLimitePagamento date
class AlterarBoletoResponse: idWeb text, operacao Operacao, erros Erros
class BaixarBoletoRequest: idWeb text, valor single, operacao TipoOperacao
class BaixarBoletoResponse: operacao Operacao, erros Erros
class TituloRequest: avalista Pessoa, pagador Pessoa, documento text, dataEmissao date, dataVencimento date, dataLimitePagamento date, valor single, grupoParcela text, nossonumero Nossonumero, quantidadeParcelas integer, intervaloParcela integer, layout LayoutImpressao, formato FormatoImpressao, codigoEspecie Especie, protesto Carencia, tipoEnvio tipoEnvio, instrucao text, multa Multa, juros Juros, desconto1 Desconto, desconto2 Desconto, desconto3 Desconto, descricao text
class TitulosRequest: boleto boleto
literal-parameter: BoletoRequest, BoletosRequest, BoletoResponse, AlterarBoletoRequest, AlterarBoletoResponse, BaixarBoletoRequest, BaixarBoletoResponse, TituloRequest
inline-arrays: TitulosRequest
)unit";

}  // namespace bindings::soap::unidades
