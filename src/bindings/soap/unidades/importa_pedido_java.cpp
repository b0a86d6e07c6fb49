// The SOAP declarations of the unit ImportaPedidoJava (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

// Describes the synchronisation service between a point of sale and its back office: operations
// that pull master data, fetch orders, send back sales documents and mark records as done.
// Operation lines name their result types, and the type lines further down define most of them as
// list classes that hold arrays of record classes. After the types come the array names, the enums
// and the wrapper directives, which refer to operations and classes by name. A rename must
// therefore be carried through the operations, fields, inline-arrays, array lines and wrapper
// lines together.
const char kImportaPedidoJava[] = R"unit(
unit ImportaPedidoJava
interface ImportaPedidoJavaWebserviceFacade guid {BFEE3326-D9FD-B9C3-5289-7ADF36DE2F61}
namespace http://www.quorvix.example/webservice/facade/model/venda
encoding UTF-8
# no default action and no invoke options
operation retornaDevolucoesNFCeGeradas(dadosDevolucao text) -> retornaDevolucoesNFCeGeradasResponse
operation sincronizaDadosImpostoProdutoJava(dataVersion date-time, ultimoIdSincronizado 64-bit integer, idFilialLogada 64-bit integer) -> arrayDadosImpostoProdutoSincronizacaoECF
operation sincronizaServicoPelosIds(idsSincronizar text, idFilialLogada 64-bit integer) -> arrayDadosServicoJavaSincronizacaoECF
operation retornaLimiteCreditoCliente(codigoCliente text) -> double
operation sinalizaVendasNaoSincronizadasECF(idUsuario 64-bit integer, idFilial 64-bit integer) -> sinalizaVendasNaoSincronizadasECFResponse
operation sincronizaDadosClassificacaoFiscal(dataVersion date-time, ultimoIdSincronizado 64-bit integer) -> arrayDadosClassificacaoFiscalJavaImportacaoECF
operation idClienteAvulso() -> 64-bit integer
operation existeAberturaCaixaUsuario(idFilial 64-bit integer, idUsuario 64-bit integer) -> boolean
operation retornaDadosSintegra(dadosSintegra text, anoMes text, numSerieImp text) -> retornaCuponsGeradosResponse
operation sincronizaDadosTabelaIBPT(dataVersion date-time) -> arrayDadosTabelaIBPT
operation sincronizaDadosCSTJava(dataVersion date-time, ultimoIdSincronizado 64-bit integer) -> arrayDadosCSTJavaSincronizacaoECF
operation sincronizaDadosProdutosJava(dataVersion date-time, ultimoIdSincronizado 64-bit integer, idFilialLogada 64-bit integer) -> arrayDadosProdutoJavaSincronizacaoECF
operation buscaPedidoJava(numDav integer, codFilial text) -> dadosPedidoJavaImportacaoECF
operation quantidadeMaxBarraProgresso(contexto text, dataVersion date-time, ultimoIdSincronizado 64-bit integer, idFilialLogada 64-bit integer) -> integer
operation sincronizaProdutoPelosIds(idsSincronizar text, idFilialLogada 64-bit integer) -> arrayDadosProdutoJavaSincronizacaoECF
operation sincronizaDadosConvenioJava(dataVersion date-time) -> arrayDadosConvenioJavaSincronizacaoECF
operation sincronizaDadosServicosJava(dataVersion date-time, ultimoIdSincronizado 64-bit integer, idFilialLogada 64-bit integer) -> arrayDadosServicoJavaSincronizacaoECF
operation sincronizaDadosCreditoJava(codCliente text, codFilial text) -> arrayDadosCreditoJavaSincronizacaoECF
operation sincronizaLogDavPelosIds(idsSincronizar text) -> arrayLogDav
operation sincronizaImpostoProdutoPelosIds(idsSincronizar text, idFilialLogada 64-bit integer) -> arrayDadosImpostoProdutoSincronizacaoECF
operation sincronizaPromocaoPelosIds(idsSincronizar text) -> arrayDadosPromocaoJavaSincronizacaoECF
operation buscaDadosVendedor(codigoVendedor text) -> dadosVendedorJavaSincronizacaoECF
operation buscaDadosCliente(codigoCliente text) -> dadosClienteJavaImportacaoECF
operation sincronizaDadosAdmCartaoJava(dataVersion date-time) -> arrayDadosAdmCartaoJavaSincronizacaoECF
operation listaPedidosJava(dataIni text, dataFim text, codCliente text, codFilial text) -> arrayDadosPedidoJavaImportacaoECF
operation listaDavsArquivoFiscal(dataIni text, dataFim text, codFilial text) -> arrayDadosPedidoJavaImportacaoECF
operation buscaDadosServico(codigoServico text, codigoFilial text) -> dadosServicoJavaSincronizacaoECF
operation sincronizaDadosClientesJava(dataVersion date-time, ultimoIdSincronizado 64-bit integer) -> arrayDadosClienteJavaSincronizacaoECF
operation retornaMaxVersionImpostoJava() -> text
operation testaConexaoServidor() -> testaConexaoServidorResponse
operation retornaReducoesZ(dadosReducao text) -> retornaReducoesZResponse
operation buscaDadosProduto_v2(codigoProduto text, codigoFilial text) -> dadosProdutoJavaSincronizacaoECF
operation sincronizaTabelasPromocaoVigenteJava(dataVersion date-time, ultimoIdSincronizado 64-bit integer) -> arrayDadosPromocaoJavaSincronizacaoECF
operation sincronizaDadosProdutosJava_v2(dataVersion date-time, ultimoIdSincronizado 64-bit integer, idFilialLogada 64-bit integer) -> arrayDadosProdutoJavaSincronizacaoECF
operation sincronizaCSTPelosIds(idsSincronizar text) -> arrayDadosCSTJavaSincronizacaoECF
operation sincronizaDadosCondPagJava(dataVersion date-time) -> arrayDadosCondPagJavaSincronizacaoECF
operation sincronizaDadosVendedorJava(dataVersion date-time) -> arrayDadosVendedorJavaSincronizacaoECF
operation retornaCuponsGerados(dadosCupom text) -> retornaCuponsGeradosResponse
operation retornaCFeGerada(dadosCFe text) -> retornaCFeGeradaResponse
operation retornaDataUltimaReducaoZ(serialImpressora text) -> text
operation sincronizaDadosFiliaisJava(dataVersion date-time) -> arrayDadosFiliaisJavaSincronizacaoECF
operation sincronizaDadosUsuarioJava(dataVersion date-time) -> arrayDadosUsuariosJavaSincronizacaoECF
operation existeDadosTabelaIbptParaSincronizar(dataVersion date-time) -> existeDadosTabelaIbptParaSincronizarResponse
operation ultimoCodigoCliente() -> text
operation retornaMaxVersionTabelaIBPT() -> retornaMaxVersionTabelaIBPTResponse
operation sincronizaClientePelosIds(idsSincronizar text) -> arrayDadosClienteJavaSincronizacaoECF
operation sinalizaTodasVendasComoSincronizadasECF(idUsuario 64-bit integer, idFilial 64-bit integer) -> sinalizaTodasVendasComoSincronizadasECFResponse
operation buscaDadosProduto(codigoProduto text) -> dadosProdutoJavaSincronizacaoECF
operation sincronizaDadosUsuarioJava_v2(dataVersion date-time, idFilial 64-bit integer) -> arrayDadosUsuariosJavaSincronizacaoECF
operation sincronizaClassificacaoFiscalPelosIds(idsSincronizar text) -> arrayDadosClassificacaoFiscalJavaImportacaoECF
operation retornaClientesECF(dadosCliente text) -> retornaClientesECFResponse
operation sincronizaDadosTabelaIBPT_v2(dataVersion date-time, ultimoIdSincronizado 64-bit integer, codigoFilialLogada text) -> arrayDadosTabelaIBPT
operation retornaUltimaVersaoDaTabelaIBPT(codigoFilialLogada text) -> dadosUltimaVersaoTabelaIBPTSincronizacaoECF
operation retornaDevolucoesGeradas(dadosDevolucao text) -> retornaDevolucoesGeradasResponse
operation sincronizaKitPelosIds(idsSincronizar text) -> arrayDadosKitJavaSincronizacaoECF
operation existeDadosTabelaIbptParaSincronizar_v2(dataVersion date-time, ultimoIdSincronizado 64-bit integer, codigoFilialLogada text) -> boolean
operation sincronizaCondPagPelosIds(idsSincronizar text) -> arrayDadosCondPagJavaSincronizacaoECF
operation sincronizaAdmCartaoPelosIds(idsSincronizar text) -> arrayDadosAdmCartaoJavaSincronizacaoECF
operation sincronizaAdmFinanceiraPelosIds(idsSincronizar text) -> arrayDadosAdmFinanceiraJavaSincronizacaoECF
operation sinalizaPedidoJavaComoImportado(numDav integer, codFilial text) -> sinalizaPedidoJavaComoImportadoResponse
operation existeConfiguracaoECFDiferente(idFilialLogada 64-bit integer, loginOperador text) -> boolean
operation retornaNFCeGerada(dadosNFCe text) -> retornaNFCeGeradaResponse
operation atualizaParametroIntegracaoECF(parametrosIntegracaoECF text) -> atualizaParametroIntegracaoECFResponse
operation precisaAtualizaParametroIntegracaoECF(dataDeLogin date-time, idFilialLogada 64-bit integer, numeroPdv text, loginOperador text) -> boolean
operation buscaPedidoJava_v2(numDav integer, codFilial text, importaServico boolean) -> dadosPedidoJavaImportacaoECF
operation buscaLogDav(dataVersion date-time) -> arrayLogDav
operation sincronizaDadosAdmCartaoJava_v2(dataVersion date-time, idFilial 64-bit integer) -> arrayDadosAdmCartaoJavaSincronizacaoECF
operation sincronizaDadosAdmFinanceiraJava(dataVersion date-time, idFilial 64-bit integer) -> arrayDadosAdmFinanceiraJavaSincronizacaoECF
operation sincronizaUsuarioPelosIds(idsSincronizar text) -> arrayDadosUsuariosJavaSincronizacaoECF
operation sincronizaCestPelosIds(idsSincronizar text) -> arrayDadosCESTJavaSincronizacaoECF
operation sincronizaDadosClientesJava_v2(dataVersion date-time, ultimoIdSincronizado 64-bit integer) -> arrayDadosClienteJavaSincronizacaoECF
operation sincronizaConvenioPelosIds(idsSincronizar text) -> arrayDadosConvenioJavaSincronizacaoECF
operation sincronizaVendedorPelosIds(idsSincronizar text) -> arrayDadosVendedorJavaSincronizacaoECF
operation sincronizaDadosCESTJava(arg0 date-time, arg1 64-bit integer) -> arrayDadosCESTJavaSincronizacaoECF
operation sincronizaDadosKitJava(dataVersion date-time, ultimoIdSincronizado 64-bit integer) -> arrayDadosKitJavaSincronizacaoECF
operation marcaComoSincronizado(contexto text, idsSincronizados text) -> marcaComoSincronizadoResponse
operation retornaImpostosProdutos(ultimoIdSincronizado 64-bit integer) -> arrayDadosProdutoImpostoSincronizacaoECF
operation listaCaixasPendentes() -> arrayDadosCaixaAberto
operation upsertDadosCarteiraDigital(xml text)
operation sincronizaDadosCarteiraDigital(dataVersion date-time, ultimoIdSincronizado 64-bit integer, idFilial 64-bit integer) -> arrayDadosCarteiraDigital
operation sincronizaDadosPixSistema(dataVersion date-time, ultimoIdSincronizado 64-bit integer) -> arrayDadosPixSistema
operation sincronizaDadosPixServico(dataVersion date-time, ultimoIdSincronizado 64-bit integer) -> arrayDadosPixServico

types http://www.quorvix.example/webservice/facade/model/venda
class dadosClienteJavaImportacaoECF: ativo, bairro, bairroEnt, celular, cep, cepEnt, cidade, cidadeEnt, cnpj text; codIBGE, codIBGEEnt integer; codigo, complemento, complementoEnt, cpf, email, fone text; id 64-bit integer; ie, im, logradouro, logradouroEnt, nome, nro, nroEnt, uf, ufEnt, version text; limiteCredito double; bloqueado text
class dadosProdutoServicoJavaSincronizacaoECF: aliqICMS, aliqICMSECF, aliquotaCofins, aliquotaPis double; ativo text; baseICMS double; bloqueado, CSOSN, codigo, cst, cstCofins, cstPis, descricao, fracionado text; idClassificacaoFiscal, idItem 64-bit integer; referencia, referenciaFabricante text; referenciasAntigas arrayDadosReferenciaAntigaImportacaoEcf; situacaoTrib, unCompra, unVenda, usaSTCofins, usaSTPis, version text; vlrUnit double
class dadosRelacionamentoGradeProdutoImportacaoECF: ativo boolean; descricao, descricaoCompleta text; estoqueMaximo, estoqueMinimo double; idRelacionamentoGrade 64-bit integer; preco double; referencia text; version date-time
class dadosProdutoJavaSincronizacaoECF extends dadosProdutoServicoJavaSincronizacaoECF: arrayDadosRelacionamentoGrade arrayDadosRelacionamentoGradeImportacaoECF; codigoCest, controlaSerie text; idImpostoProduto 64-bit integer; usaGrade boolean
class dadosServicoJavaSincronizacaoECF extends dadosProdutoServicoJavaSincronizacaoECF: aliqISS double; codigoNbs text
class dadosVendedorJavaSincronizacaoECF: ativo, codVend text; id 64-bit integer; nome, version text
class logDav: aliqIcmsIssqn decimal; codDav, codProd, cpf_cnpj, dataAlteracao, dataPedido, descricao text; existiaItensGravados boolean; horaAlteracao text; idLog 64-bit integer; indCancelamento, nomeCliente text; numCasasDecimaisQuant, numCasasDecimaisQuantAnterior, numCasasDecimaisValor, numCasasDecimaisValorAnterior, numOrdem integer; quantidade, quantidadeAnterior double; subsTributaria, tipoAlteracao, tipoPessoa text; totalLiquido, totalLiquidoAnterior, totalLiquidoPedido double; unidade, version text; vlrAcrescimo, vlrAcrescimoAnterior double; vlrDesconto, vlrDescontoAnterior decimal; vlrUnitario double
class alteracaoManual: alterado, excluido, incluido boolean
class dadosCabecalhoJavaImportacaoECF: codDav, codVendedor, codVendedor2 text; cooEcf integer; data, filial, idVendJava, idVendJava2, nomeVendedor, nomeVendedor2, observacao text; quantProdutos, quantServicos integer; vlrAcre, vlrCartao, vlrCarteiraDigital, vlrCheque, vlrChequePre, vlrConvenio, vlrCredito, vlrDeposito, vlrDesc, vlrDescontoTroca, vlrDinheiro, vlrFinanc, vlrReceber, vlrTotal, vlrTroco double
class dadosCondPagJavaImportacaoECF: codCondPag, desc1Parc, descCondPag text; diaVencimento, diasCarencia integer; prazoCondPag text; qtdeParcelas integer; valor double; version text
class dadosConvenioJavaImportacaoECF: ativo, cnpj, codAutorizacao, codPessoa, conveniado text; diaVencimento integer; idConvenioCartao, matricula, nome, tipo text; version date-time; vlrConvenio double
class dadosFinanceiraJavaImportacaoECF: idConvenioCartao, idPlano text; valor double
class dadosCartaoJavaImportacaoECF: codAutorizacao, docGerado, idCartao, idPlano text; valor double
class dadosChequesJavaImportacaoECF: codAgencia, codBanco, codCliente, cpfCnpj, dataEmissao, dataEntrada, historico, nomeAgencia, nomeBanco, nomeCliente, numCheque, numConta, sacado, telefone text; valor double
class dadosCreditoJavaSincronizacaoECF: codCliente, codFilial, codigo, dataCredito, observacao, usuario text; valorCredito, valorUtilizado, valorUtilizadoNoPedido double
class dadosParcelaAvulsaJavaImportacaoECF: dataVenc text; valor double
class dadosCoefPlanoFinancJavaImportacaoECF: coeficiente double; diasCoeficiente integer
class dadosFilialJavaImportacaoECF: ativa, bairro, cep, cidade, cnae, codIBGE, codigo, codigoFilial, complemento, cpfCnpj, email text; idFilialJava 64-bit integer; inscricaoEstadual, inscricaoMunicipal, logradouro, nome, nomeFantasia, nro, regimeTributario, telefone, uf text
class dadosPlanoFinancJavaImportacaoECF: ativo text; coeficientes array of dadosCoefPlanoFinancJavaImportacaoECF; dadosFiliais arrayDadosFiliaisJavaSincronizacaoECF; idPlano, nome text; nroParc integer; tac, tacProm, taxMes double; tipoDebitoCreditoCappta, tipoPlano, tipoCartao, tipoBandeira text; diasVencimentoInicial integer
class dadosItemJavaImportacaoECF: aliqDireitoCreditoICMS, aliqICMS, aliqICMSECF, aliqISS, aliquotaCOFINS, aliquotaIPI, aliquotaPIS, aliquotaST, aliquotaSTForaNF double; alteracaoManual alteracaoManual; baseICMS, baseISS, basePercCOFINS, basePercIPI, basePercISS, basePercPIS, basePercST, basePercSTForaNF, baseValorICMS double; cancelado boolean; cfop, cnae, codNBS, codNCM, codProd, csosn, cst, cstCOFINS, cstIPI, cstPIS, cstParteNaoTributadaICMS, ctiss, descProd text; numSerie arrayDadosSerieJavaImportacaoECF; qtde double; referencia text; relacionamentoGrade dadosRelacionamentoGradeProdutoImportacaoECF; situacaoTrib, tipoProd text; totalItemNFCe, totalItemRateado, totalRateadoNFCe double; unCompra, unVenda text; valorAproxTributoEstadual, valorAproxTributoFederal, valorAproxTributoMunicipal, valorBaseCOFINS, valorBaseIPI, valorBasePIS, valorBaseST, valorBaseSTForaNF, valorCOFINS, valorCreditoICMS, valorICMS, valorIPI, valorISS, valorIsentoICMS, valorOutrasICMS, valorPIS, valorST, valorSTForaNF, vlrAcre, vlrDesc, vlrTotalImpressora, vlrUnit double
class dadosPedidoJavaImportacaoECF: admCartao arrayDadosCartaoJavaImportacaoECF; alteracaoManual alteracaoManual; arrayDadosRelacionamentoGrade arrayDadosRelacionamentoGradeImportacaoECF; cabecalho dadosCabecalhoJavaImportacaoECF; carteirasDigitais arrayDadosCarteiraDigitalJavaImportacaoECF; cheques arrayDadosChequesJavaImportacaoECF; cliente dadosClienteJavaImportacaoECF; condicaoPagamento dadosCondPagJavaImportacaoECF; convenio dadosConvenioJavaImportacaoECF; creditosUtilizadosNoPedido arrayDadosCreditoJavaSincronizacaoECF; financeira dadosFinanceiraJavaImportacaoECF; logAlteracoes array of logDav; parcelasAvulsas arrayDadosParcelasAvulsasJavaImportacaoECF; planoFinanceiro dadosPlanoFinancJavaImportacaoECF; produtos array of dadosItemJavaImportacaoECF; relacionamentoGrade dadosRelacionamentoGradeProdutoImportacaoECF
class dadoCaixaAberto: idFilial, idUsuario 64-bit integer
class dadosProdutoImpostoSincronizacaoECF: idImpostoProduto, idProduto 64-bit integer
class dadosUltimaVersaoTabelaIBPTSincronizacaoECF: chave, versao text
class dadosAdmCartaoJavaImportacaoECF extends dadosConvenioJavaImportacaoECF: bandeira text; planosFinanc arrayDadosPlanoFinancJavaImportacaoECF
class dadosCESTJavaSincronizacaoECF: codigo, descricao text; idCEST 64-bit integer; version text
class dadosCSTJavaSincronizacaoECF: ativo, cst text; idCST 64-bit integer; parteNaoTributadaICMS, parteNaoTributadaIPI, version text
class dadosClassificacaoFiscalJavaImportacaoECF: aliquotaIPI decimal; codClasfisc integer; codNatReceita, codigoNbs, codigoNcm, descNatReceita text; idClassificacao 64-bit integer; valorIPI decimal; version date-time
class dadosImpostoProdutoSincronizacaoECF wire dadosImpostoProdutoSincronizacaoEDCF: aliqICMS, aliqICMSECF, aliquotaCofins, aliquotaPis, baseICMS double; CSOSN, cst, cstCofins, cstPis, descricao text; idImpostoProduto 64-bit integer; situacaoTrib, usaSTCofins, usaSTPis, version, codigoBeneficio text
class dadosItemKitJavaSincronizacaoECF: codGrade, codProd, codUnidade text; idItemKit 64-bit integer; qtde integer; qtdeFixa text
class dadosKitJavaSincronizacaoECF: acrescimoPercentual double; arrayDadosItemKitJavaSincronizacaoECF arrayDadosItemKitJavaSincronizacaoECF; ativo, codItemPai, codUnidade text; descontoPercentual double; fazParteItensKit text; idKit 64-bit integer; kitCombo text; qtde integer; version text
class dadosTabelaIBPTImportacaoECF: aliqEstadual, aliqImp, aliqMunicipal, aliqNac decimal; chave, codigo, descricao text; ex integer; fonte text; id 64-bit integer; tabela integer; versao text; version date-time; vigenciaFim, vigenciaInicio text
class dadosUsuarioJavaSincronizacaoECF: aberturaGaveta text; acessoHistoriocoCliente integer; bloqueado, cancelaCupomAtual, cancelaItem, cancelaVenda, codVend, gerente text; idUsuarioJava 64-bit integer; liquidacaoDoc, nome text; percentualMaxDesconto double; reducaoZ, sangriaSuprimento, senha, usuario, version text
class dadosPromocaoJavaSincronizacaoECF: ativo boolean; codigoProduto, dataVigenciaFim, dataVigenciaIni, descricao text; idFilial, idProduto, idTabelaPromocao 64-bit integer; precoPromocional double; promocao boolean; unidade, version text
class listaMensagens: alertas, erros text
class ValidationException exception: mensagens listaMensagens
class dadosReferenciaAntigaImportacaoEcf: id 64-bit integer; referencia text
class dadoPixEmitido: alias, codCliente text; dataHoraCriacao, dataHoraDevolucao, dataHoraEnvio, dataHoraExpiracao, dataHoraPagamento date-time; descontoPercentual double; devolvido boolean; id, idCarteiraDigital 64-bit integer; jurosPercentual double; loginUsuario text; multaPercentual double; nomeCarteiraDigital, numeroDocumento text; pago boolean; pixIdApi 64-bit integer; qrcode text; servicoPixIdApi 64-bit integer; statusInterno statusPix; tipoDocumento, tipoPix text; valor, valorPago double; version date-time
class dadoPixServico: ativo boolean; codigoOficial, id 64-bit integer; nome text; sistema dadoPixSistema; version date-time
class dadoPixSistema: ativo boolean; codigoOficial, id 64-bit integer; nome text; version date-time
class dadoCarteiraDigital: ativo, codigoAgenciaBancaria, codigoBanco, codigoClienteZyn text; idCarteiraDigitalCheckout, idCarteiraDigitalQuorvixWeb, idConfigCarteiraDigitalCheckout, idFilial 64-bit integer; nome, numeroContaBancaria text; origem origemCarteiraDigital; penseBank boolean; pessoa dadoPessoa; servico dadoPixServico; sistema dadoPixSistema; taxaPercentual, taxaValor decimal; tipoChavePix tipoChavePix; tokenPenseBank text; usaZiviruRazIdirav boolean; version date-time
class dadosCarteiraDigitalJavaImportacaoECF: id, idCarteiraDigital 64-bit integer; nomeCarteiraDigital text; pixEmitido dadoPixEmitido; valor double; version date-time
class dadoPessoa: codigo, bairro, celular, cep, cidade, cnpj text; codIBGE integer; complemento, cpf, email, fone, ie, im, logradouro, nome, nro, pais, uf text
class arrayDadosRelacionamentoGradeImportacaoECF: relacionamentoGrade array of dadosRelacionamentoGradeProdutoImportacaoECF
class arrayDadosFinanceiraJavaImportacaoECF: financeiras array of dadosFinanceiraJavaImportacaoECF
class arrayDadosCartaoJavaImportacaoECF: cartoes array of dadosCartaoJavaImportacaoECF
class arrayDadosChequesJavaImportacaoECF: cheques array of dadosChequesJavaImportacaoECF
class arrayDadosCreditoJavaSincronizacaoECF: creditos array of dadosCreditoJavaSincronizacaoECF
class arrayDadosParcelasAvulsasJavaImportacaoECF: dadosParcelas array of dadosParcelaAvulsaJavaImportacaoECF
class arrayDadosFiliaisJavaSincronizacaoECF: filiais array of dadosFilialJavaImportacaoECF
class arrayDadosSerieJavaImportacaoECF: serie array of text
class arrayDadosCaixaAberto: caixasAbertos array of dadoCaixaAberto
class arrayDadosPedidoJavaImportacaoECF: dados array of dadosPedidoJavaImportacaoECF
class arrayDadosProdutoImpostoSincronizacaoECF: produtosImpostos array of dadosProdutoImpostoSincronizacaoECF
class arrayDadosPlanoFinancJavaImportacaoECF: planos array of dadosPlanoFinancJavaImportacaoECF
class arrayDadosAdmCartaoJavaSincronizacaoECF: dadosAdmCartao array of dadosAdmCartaoJavaImportacaoECF
class arrayDadosCESTJavaSincronizacaoECF: listaDeCEST array of dadosCESTJavaSincronizacaoECF
class arrayDadosCSTJavaSincronizacaoECF: listaDeCST array of dadosCSTJavaSincronizacaoECF
class arrayDadosClassificacaoFiscalJavaImportacaoECF: listaClassificacoesFiscais array of dadosClassificacaoFiscalJavaImportacaoECF
class arrayDadosClienteJavaSincronizacaoECF: clientes array of dadosClienteJavaImportacaoECF
class arrayDadosCondPagJavaSincronizacaoECF: dadosCondPag array of dadosCondPagJavaImportacaoECF
class arrayDadosConvenioJavaSincronizacaoECF: dadosConv array of dadosConvenioJavaImportacaoECF
class arrayDadosImpostoProdutoSincronizacaoECF: impostos array of dadosImpostoProdutoSincronizacaoECF
class arrayDadosItemKitJavaSincronizacaoECF: itensKit array of dadosItemKitJavaSincronizacaoECF
class arrayDadosKitJavaSincronizacaoECF: kits array of dadosKitJavaSincronizacaoECF
class arrayDadosProdutoJavaSincronizacaoECF: produtos array of dadosProdutoJavaSincronizacaoECF
class arrayDadosServicoJavaSincronizacaoECF: servicos array of dadosServicoJavaSincronizacaoECF
class arrayDadosTabelaIBPT: tabelaIBPT array of dadosTabelaIBPTImportacaoECF
class arrayDadosUsuariosJavaSincronizacaoECF: usuarios array of dadosUsuarioJavaSincronizacaoECF
class arrayDadosVendedorJavaSincronizacaoECF: dadosVend array of dadosVendedorJavaSincronizacaoECF
class arrayDadosPromocaoJavaSincronizacaoECF: listaDePromocao array of dadosPromocaoJavaSincronizacaoECF
class arrayDadosReferenciaAntigaImportacaoEcf: referenciasAntigas array of dadosReferenciaAntigaImportacaoEcf
class arrayDadosCarteiraDigital: dados array of dadoCarteiraDigital
class arrayDadosPixSistema: dados array of dadoPixSistema
class arrayDadosPixServico: dados array of dadoPixServico
class arrayDadosCarteiraDigitalJavaImportacaoECF: dados array of dadosCarteiraDigitalJavaImportacaoECF
# arrayDadosAdmFinanceiraJavaSincronizacaoECF is declared in the service but never registered
inline-arrays: arrayDadosRelacionamentoGradeImportacaoECF, arrayDadosFinanceiraJavaImportacaoECF, arrayDadosCartaoJavaImportacaoECF, arrayDadosChequesJavaImportacaoECF, arrayDadosCreditoJavaSincronizacaoECF, arrayDadosParcelasAvulsasJavaImportacaoECF, arrayDadosFiliaisJavaSincronizacaoECF, arrayDadosSerieJavaImportacaoECF, arrayDadosCaixaAberto, arrayDadosPedidoJavaImportacaoECF, arrayDadosProdutoImpostoSincronizacaoECF, arrayDadosPlanoFinancJavaImportacaoECF, arrayDadosAdmCartaoJavaSincronizacaoECF, arrayDadosCESTJavaSincronizacaoECF, arrayDadosCSTJavaSincronizacaoECF, arrayDadosClassificacaoFiscalJavaImportacaoECF, arrayDadosClienteJavaSincronizacaoECF, arrayDadosCondPagJavaSincronizacaoECF, arrayDadosConvenioJavaSincronizacaoECF, arrayDadosImpostoProdutoSincronizacaoECF, arrayDadosItemKitJavaSincronizacaoECF, arrayDadosKitJavaSincronizacaoECF, arrayDadosProdutoJavaSincronizacaoECF, arrayDadosServicoJavaSincronizacaoECF, arrayDadosTabelaIBPT, arrayDadosUsuariosJavaSincronizacaoECF, arrayDadosVendedorJavaSincronizacaoECF, arrayDadosPromocaoJavaSincronizacaoECF, arrayDadosReferenciaAntigaImportacaoEcf
# array types, named after the field that holds them (financeiras is declared, not registered)
array relacionamentoGrade of dadosRelacionamentoGradeProdutoImportacaoECF
array arrayLogDav of logDav
array cartoes of dadosCartaoJavaImportacaoECF
array cheques of dadosChequesJavaImportacaoECF
array creditos of dadosCreditoJavaSincronizacaoECF
array dadosParcelas of dadosParcelaAvulsaJavaImportacaoECF
array arrayDadosCoefPlanoFinancJavaImportacaoECF of dadosCoefPlanoFinancJavaImportacaoECF
array filiais of dadosFilialJavaImportacaoECF
array serie of text
array arrayDadosItemJavaImportacaoECF of dadosItemJavaImportacaoECF
array caixasAbertos of dadoCaixaAberto
array dados of dadosPedidoJavaImportacaoECF
array produtosImpostos of dadosProdutoImpostoSincronizacaoECF
array planos of dadosPlanoFinancJavaImportacaoECF
array dadosAdmCartao of dadosAdmCartaoJavaImportacaoECF
array listaDeCEST of dadosCESTJavaSincronizacaoECF
array listaDeCST of dadosCSTJavaSincronizacaoECF
array listaClassificacoesFiscais of dadosClassificacaoFiscalJavaImportacaoECF
array clientes of dadosClienteJavaImportacaoECF
array dadosCondPag of dadosCondPagJavaImportacaoECF
array dadosConv of dadosConvenioJavaImportacaoECF
array impostos of dadosImpostoProdutoSincronizacaoECF
array itensKit of dadosItemKitJavaSincronizacaoECF
array kits of dadosKitJavaSincronizacaoECF
array produtos of dadosProdutoJavaSincronizacaoECF
array servicos of dadosServicoJavaSincronizacaoECF
array tabelaIBPT of dadosTabelaIBPTImportacaoECF
array usuarios of dadosUsuarioJavaSincronizacaoECF
array dadosVend of dadosVendedorJavaSincronizacaoECF
array listaDePromocao of dadosPromocaoJavaSincronizacaoECF
array referenciasAntigas of dadosReferenciaAntigaImportacaoEcf
array Array_Of_dadoPixSistema of dadoPixSistema
array Array_Of_dadoCarteiraDigital of dadoCarteiraDigital
array Array_Of_dadoPixServico of dadoPixServico
array Array_Of_dadosCarteiraDigitalJavaImportacaoECF of dadosCarteiraDigitalJavaImportacaoECF
enum tipoChavePix = CNPJ, CPF, E_MAIL, TELEFONE, ALEATORIA
enum origemCarteiraDigital = QUORVIX_WEB, CHECKOUT
enum statusPix = PENDENTE, PAGO, DEVOLVIDO, PAGAMENTO_OFFLINE
# message wrappers of the operations
wrap-requests except upsertDadosCarteiraDigital, sincronizaDadosPixSistema, sincronizaDadosPixServico
wrap-responses except upsertDadosCarteiraDigital, sincronizaDadosPixSistema, sincronizaDadosPixServico, sincronizaDadosAdmFinanceiraJava
wrap-fields sincronizaDadosProdutosJava: dataVersion, ultimoIdSincronizado
wrap-return existeDadosTabelaIbptParaSincronizarResponse: boolean
wrap-return retornaMaxVersionTabelaIBPTResponse: text
)unit";

}  // namespace bindings::soap::unidades
