#include "emission/xml/nfce/gerar_xml_nfce.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "emission/config_ecf.h"
#include "emission/consultas_para_nfce.h"
#include "emission/documents/class_msg_erro_nfe.h"
#include "emission/documents/envi_nfe.h"
#include "emission/documents/no_xml.h"
#include "emission/documents/validar_xml.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/executar_assinador.h"
#include "emission/signer/ini_assinador.h"
#include "emission/xml/contexto_geracao.h"
#include "emission/xml/nfce/conferencia_textos.h"
#include "emission/xml/nfce/conferencia_totais.h"
#include "emission/xml/nfce/gravar_nfce_assinada.h"
#include "emission/xml/nfce/gravar_xml_lote.h"
#include "emission/xml/nfce/grupos_nfce.h"
#include "emission/xml/nfce/item_nfce.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/para_nfce.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace fs = std::filesystem;

namespace emission {

namespace {

constexpr const char* kClasse = "TClassGerarXmlNFCe";

const char* const kSqlCabecalho =
    "SELECT NFSAIDC.CODEMPRESA, NFSAIDC.NUMNF, NFSAIDC.SERIE, NFSAIDC.CODCLIENTE, NFSAIDC.DT_EMISSAO, "
    "NFSAIDC.CODOPER, NFSAIDC.CODPRAZO, NFSAIDC.TIPOFRETE, NFSAIDC.CODTRANSPT, NFSAIDC.BASEICM, NFSAIDC.TOTALICM, "
    "NFSAIDC.BASESUBSTRIB, NFSAIDC.TOTALICMSSUBSTRIB AS TOTALICMSST, NFSAIDC.FRETE, NFSAIDC.SEGURO, "
    "NFSAIDC.TOTALIPI, NFSAIDC.OUTRASDESPESAS, NFSAIDC.TOTALNF, NFSAIDC.TOTALISS, NFSAIDC.BASEISS, "
    "NFSAIDC.OBSERVACAO, NFSAIDC.DADOSADIC, NFSAIDC.DATASAIDA, NFSAIDC.NOP, NFSAIDC.NOP2, NFSAIDC.TIPOPEDIDO, "
    "NFSAIDC.CODPEDIDO, NFSAIDC.DESCONTOVLR, NFSAIDC.HORASAIDA, NFSAIDC.FRETEAUTONOMO, NFSAIDC.PEDIDOCOMPRA, "
    "NFSAIDC.DESCONTOPERC, NFSAIDC.ENTREGADOMICILIO, NFSAIDC.VALORISSRETIDO, NFSAIDC.TOTALFCP, "
    "NFSAIDC.TOTALFCPST, NFSAIDC.TOTALBCMONORET, NFSAIDC.TOTALICMSMONORET, "
    "CDOPERC.TPOPERACAO, CDOPERC.NOTACOMPLEMENTOIMPORTACAO, CDOPERC.USAFORMADEPAGAMENTO, "
    "PEDIDOC.VLRACRESCIMO, PEDIDOC.CODEMPRESAIMPORTADO, PEDIDOC.TIPOPEDIDOIMPORTADO, "
    "PEDIDOC.CODPEDIDOIMPORTADO, PEDIDOC.TIPOPEDIDODEVOLUCAO, PEDIDOC.CODPEDIDODEVOLUCAO, "
    "COMPLNFCE.CHAVEACESSO, CLIENTE.TIPOCLIENTE, CLIENTE.ESTADO "
    "FROM NFSAIDC "
    "INNER JOIN PEDIDOC ON (PEDIDOC.CODEMPRESA = NFSAIDC.CODEMPRESA AND PEDIDOC.TIPOPEDIDO = NFSAIDC.TIPOPEDIDO "
    "AND PEDIDOC.CODPEDIDO = NFSAIDC.CODPEDIDO) "
    "LEFT JOIN COMPLNFCE ON (COMPLNFCE.CODEMPRESA = NFSAIDC.CODEMPRESA AND COMPLNFCE.NUMNFCE = NFSAIDC.NUMNF "
    "AND COMPLNFCE.SERIE = NFSAIDC.SERIE) "
    "LEFT JOIN CDOPERC ON (CDOPERC.CODOPER = NFSAIDC.CODOPER) "
    "INNER JOIN CLIENTE ON (CLIENTE.CODCLIENTE = NFSAIDC.CODCLIENTE) "
    "WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.NUMNF = :PNUMNF AND NFSAIDC.SERIE = :PSERIE";

const char* const kSqlOperacao = "SELECT * FROM CDOPERC WHERE CDOPERC.CODOPER = :PCODOPER ";

const char* const kSqlFilial =
    "SELECT Filiais.NomeEmpresa, Filiais.CGC, Filiais.InscEst, Filiais.Bairro, Cidades.Cidade, Filiais.Estado, "
    "Filiais.Cep, Filiais.RazaoSocial, Filiais.CodCidade, Filiais.Telefone, Filiais.InscMunicipal, "
    "Filiais.Endereco, Filiais.Numero, Filiais.Complemento, Filiais.CodCNAE, Filiais.SerieSintegra, "
    "Filiais.CodEmpresa, Cidades.CodMunicipio, Coalesce(Filiais.RegimeTributario, \"\") as RegimeTributario "
    "FROM Filiais LEFT JOIN Cidades ON (Cidades.CodCidade = Filiais.CodCidade) "
    "WHERE Filiais.CodEmpresa = :PCODEMPRESA";

const char* const kSqlPagamento =
    "SELECT ENCEFAT.CODCLIENTE, ENCEFAT.VLRRECEBER, ENCEFAT.VLRCHEQUE, ENCEFAT.VLRCHPREDATADO, "
    "ENCEFAT.VLRCONVENIO, ENCEFAT.VLRDINHEIRO, ENCEFAT.VLRCARTAO, ENCEFAT.CONVENIO, ENCEFAT.VLRTROCO, "
    "PEDIDOC.DESCCREDITO, PEDIDOC.CODPEDIDOIMPORTADO, PEDIDOC.TIPOPEDIDOIMPORTADO, "
    "CARTCON.CODCLIENTE AS CLIENTECONV "
    "FROM ENCEFAT "
    "INNER JOIN PEDIDOC ON (PEDIDOC.CODEMPRESA = ENCEFAT.CODEMPRESA AND PEDIDOC.TIPOPEDIDO = ENCEFAT.TIPOPEDIDO "
    "AND PEDIDOC.CODPEDIDO = ENCEFAT.CODPEDIDO AND PEDIDOC.CODCLIENTE = ENCEFAT.CODCLIENTE) "
    "LEFT JOIN CARTCON ON (CARTCON.CODIGO = ENCEFAT.CONVENIO) "
    "WHERE ENCEFAT.CODEMPRESA = :PCODEMPRESA AND ENCEFAT.TIPOPEDIDO = :PTIPOPEDIDO "
    "AND ENCEFAT.CODPEDIDO = :PCODPEDIDO";

const char* const kErroVersaoAmbiente =
    "Versão do XML e tipo de ambiente da NFC-e não foram definidos. Entre em contato com o suporte para correção "
    "das configurações.";
const char* const kErroSerie = "Série da NFC-e inválida.";
const char* const kErroDiretorio =
    "Diretório para armazenamento dos XMLs informado é inválido ou não está acessível.\rAcesse as configurações e "
    "informe um diretório válido na guia \"NFC-E\".";

foundation::TLog& Log() { return foundation::GetLog(); }

// The text of a column of the current row; "" past the last row.
std::string Campo(const foundation::SqlQuery& query, const char* coluna) {
    return query.Eof() ? std::string() : query.FieldByName(coluna).AsString();
}

// One transaction over the document assembly when the caller has none. The
// assembly runs some twenty small statements per item; on their own each
// would start and commit a transaction of its own, which costs more than
// the rest of the generation. Committed on every way out: the reads need no
// undoing, and the benefit codes written back to the items are kept as
// their own transactions would keep them.
class TransacaoMontagem {
public:
    explicit TransacaoMontagem(foundation::SqlConnection& conexao)
        : conexao_(conexao), propria_(!conexao.InTransaction()) {
        if (propria_) conexao_.StartTransaction();
    }
    ~TransacaoMontagem() {
        if (!propria_ || !conexao_.InTransaction()) return;
        try {
            conexao_.Commit();
        } catch (...) {
            try {
                conexao_.Rollback();
            } catch (...) {
            }
        }
    }
    TransacaoMontagem(const TransacaoMontagem&) = delete;
    TransacaoMontagem& operator=(const TransacaoMontagem&) = delete;

private:
    foundation::SqlConnection& conexao_;
    bool propria_;
};

// The batch text as the lines its store keeps (each ended by "\r\n" there).
std::vector<std::string> LinhasLote(const std::string& texto) {
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find("\r\n", inicio);
        if (fim == std::string::npos) fim = texto.size();
        linhas.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 2;
    }
    return linhas;
}

std::string SubstituirMarcador(const std::string& modelo, const std::string& valor) {
    return foundation::StringReplace(modelo, "%s", valor, false);
}

// The documents' series: "001" and "01" become "1"; empty when not a number.
std::string SerieDocumento(const std::string& serie) {
    const std::string limpa = foundation::Trim(serie);
    int64_t valor = 0;
    const auto [fim, ec] = std::from_chars(limpa.data(), limpa.data() + limpa.size(), valor);
    if (limpa.empty() || ec != std::errc() || fim != limpa.data() + limpa.size() || valor < 0) return "";
    return std::to_string(valor);
}

// The document as it goes to its file, written straight into a string
// (a string stream copies the note's text over and over as it grows).
std::string TextoDocumento(const pugi::xml_document& documento) {
    struct Escritor : pugi::xml_writer {
        std::string texto;
        void write(const void* dados, size_t tamanho) override {
            texto.append(static_cast<const char*>(dados), tamanho);
        }
    } escritor;
    documento.save(escritor, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(escritor.texto);
}

std::string VersaoLayoutParaNFCe(foundation::SqlConnection& conexao, const std::string& codEmpresa) {
    const auto para = foundation::TParametrosBO::getInstancia(&conexao)->getParanfce(codEmpresa);
    return para ? foundation::Trim(para->Versaolayout) : std::string();
}

}  // namespace

void TClassGerarXmlNFCe::GerarXMLNFe(foundation::SqlConnection& conexao, const std::string& numero,
                                     const std::string& serie, TConfigECF& config, std::vector<std::string>& numeros,
                                     std::vector<std::string>& series, std::vector<std::string>& chaves, bool regerar,
                                     bool rejeitada704, std::string& erro) {
    foundation::SqlUnitOfWork unidade(conexao);  // one note: statements prepared once, reads in one transaction
    erro.clear();
    try {
        AtualizarArquivosApoio(conexao, config.CodEmpresa);
        foundation::SqlQuery query(conexao);

        bool contingencia = false;
        try {
            contingencia = ValorParaNFCe(conexao, config.CodEmpresa, "CONTINGENCIA").AsString() == "S";
        } catch (const std::exception&) {
            contingencia = false;  // an unreadable value is no contingency
        }
        config.Contingencia = contingencia;

        ContextoGeracao contexto;
        contexto.codEmpresa = config.CodEmpresa;
        GravarIniAssinador(query, contexto.numeroLote, config, config.CodEmpresa);

        contexto.versaoLayout = config.VersaoLayout;
        contexto.versaoApl = config.VersaoApl;
        contexto.tipoAmbiente = config.TipoAmbiente;
        contexto.ufWS = config.UFWS;
        foundation::IniciarLog("NFCe", config.GerarLog ? "S" : "N");
        Log().Info(kClasse, "GerarXMLNFe Nota:" + numero);

        if (config.VersaoLayout.empty() || config.TipoAmbiente.empty()) {
            erro = kErroVersaoAmbiente;
            return;
        }

        std::string chave;
        GerarNFCe(conexao, query, contexto, config, numero, serie, chave, regerar, rejeitada704, erro);
        if (!erro.empty()) return;
        ConcluirNFCe(conexao, contexto, config, numero, serie, chave, numeros, series, chaves, regerar, erro);
    } catch (const EAssinadorEncerramento&) {
        throw;
    } catch (const std::exception& e) {
        erro = e.what();
    }
}

void TClassGerarXmlNFCe::ConcluirNFCe(foundation::SqlConnection& conexao, ContextoGeracao& contexto,
                                      const TConfigECF& config, const std::string& numero, const std::string& serie,
                                      const std::string& chave, std::vector<std::string>& numeros,
                                      std::vector<std::string>& series, std::vector<std::string>& chaves,
                                      bool regerar, std::string& erro) {
    erro.clear();
    try {
        numeros.push_back(numero);
        series.push_back(foundation::Trim(serie));
        chaves.push_back(chave);

        const foundation::TIdentidadeNota nota(contexto.codEmpresa, numero, serie);
        const std::string pasta = config.DiretorioXMLComBarra();
        const std::string arquivoXml = ArquivoXmlNFCe(pasta, nota);
        RemoverXmlnsVazio(arquivoXml);

        if (config.UtilizaCertificadoA3) {
            // The transmission signs it later and finds XML_NFCE<n>_<s>.XML kept.
            FGravarNFCEAssinada(conexao, contexto, config.CodEmpresa, numero, serie, chave, "", arquivoXml, false, erro);
            return;
        }

        const std::string arquivoAssinada = ArquivoNFeAssinada(pasta, nota);
        FAssinaNFCe(conexao, pasta, config.CodEmpresa, numero, serie, false, config.GerarLog, false, erro);
        if (erro.empty() && !fs::exists(arquivoAssinada)) {
            const std::string resposta = AvaliarRetornoAssinatura(arquivoAssinada);
            if (!resposta.empty() && resposta[0] == '-') {
                erro = "Não foi possível assinar o XML. Motivo: \r" + resposta.substr(1);
            } else {
                erro = SubstituirMarcador(kArquivoRetornoNaoEncontrado, arquivoAssinada);
            }
        }
        Log().Info(kClasse, "GerarXMLNFe RetornoFAssinaNFCe Nota:" + numero + " Retorno:" + erro);
        if (!erro.empty()) return;

        FGravarNFCEAssinada(conexao, contexto, config.CodEmpresa, numero, serie, chave, LerArquivoNFCe(arquivoAssinada),
                            arquivoAssinada, regerar, erro);
        const std::string assinada = LerArquivoNFCe(arquivoAssinada);  // now with the QR code
        Log().Info(kClasse, "GerarXMLNFe RetornoFGravarNFeAssinada Nota:" + numero + " Retorno:" + erro);
        if (!erro.empty()) return;

        FAssinaNFCe(conexao, pasta, config.CodEmpresa, numero, serie, false, config.GerarLog, true, erro);
        Log().Info(kClasse, "GerarXMLNFe RetornoFAssinaNFCe Nota:" + numero + " Retorno:" + erro);
        if (!erro.empty()) return;

        contexto.numeroLote = ProximoLote(conexao);
        int64_t lote = 0;
        const std::string& textoLote = contexto.numeroLote;
        const auto [fim, ec] = std::from_chars(textoLote.data(), textoLote.data() + textoLote.size(), lote);
        if (textoLote.empty() || ec != std::errc() || fim != textoLote.data() + textoLote.size()) {
            erro = SubstituirMarcador("Não foi possível obter o número do lote de envio. Motivo: %s", textoLote);
            return;
        }
        std::string cabecalho;
        MontarEnviNFe(config.VersaoEnviLoteXML, lote, config.TipoTransmissao, cabecalho);
        const std::string textoLoteNFe = MontarLoteNFe(cabecalho, assinada);

        // A batch that is not stored and written is a failure: the
        // transmission would send the previous batch (old signature or key).
        const std::string falhaLote =
            FGravarXMLLote(conexao, config.CodEmpresa, LinhasLote(textoLoteNFe), serie, numero);
        if (!falhaLote.empty()) {
            erro = "Não foi possível gravar o lote de envio da NFC-e. Motivo: " + falhaLote;
            return;
        }

        foundation::SqlQuery query(conexao);
        contexto.diretorioXML = CampoParaNFCe(query, config.CodEmpresa, "DIRETORIOXML");
        const std::string arquivoLote = ArquivoLote(contexto.diretorioXML, nota);
        if (!GravarArquivoNFCe(arquivoLote, textoLoteNFe).empty()) {
            erro = "Erro ao salvar arquivo de NFC-e:\r" + arquivoLote;
            foundation::GetLogECF().Info(kClasse, erro);
            return;
        }
        foundation::GetLogECF().Info(kClasse, "Salvando arquivo de NFC-e:\r" + arquivoLote);

        ApagarArquivo(arquivoXml);
        ApagarArquivo(arquivoAssinada);
    } catch (const EAssinadorEncerramento&) {
        throw;
    } catch (const std::exception& e) {
        erro = e.what();
    }
}

TClassGerarXmlNFCe::ChaveNota TClassGerarXmlNFCe::DecidirChaveAcesso(
    const std::string& chaveArmazenada, bool regerar, bool rejeitada704, const std::string& cnpj,
    const foundation::DateTime& dataEmissao, const std::function<std::string(const std::string&)>& novaChave) {
    ChaveNota resultado;
    const std::string armazenada = foundation::Trim(chaveArmazenada);
    resultado.tipoEmissao = "9";
    if (armazenada.size() >= 35 && !rejeitada704) resultado.tipoEmissao = armazenada.substr(34, 1);
    Log().Info(kClasse, "FBuscarChaveAcesso: " + armazenada);

    if (regerar && !rejeitada704 && !armazenada.empty()) {
        resultado.chave = armazenada;  // the stored key, byte for byte
        return resultado;
    }
    if (!armazenada.empty()) {
        Log().Info(kClasse, "FAlteraChaveAcesso Antes:" + armazenada);
        resultado.chave = RecalcularChave(armazenada, resultado.tipoEmissao);
        Log().Info(kClasse, "FAlteraChaveAcesso NovaChaveAcesso:" + resultado.chave);
    } else {
        resultado.chave = novaChave(resultado.tipoEmissao);
    }
    Log().Info(kClasse, "ChaveAcesso : " + resultado.chave);
    resultado.chave = CorrigirChaveAcesso(resultado.chave, cnpj, dataEmissao);
    Log().Info(kClasse, "VerificaChaveAcesso : " + resultado.chave);
    return resultado;
}

void TClassGerarXmlNFCe::GerarNFCe(foundation::SqlConnection& conexao, foundation::SqlQuery& query,
                                   ContextoGeracao& contexto, const TConfigECF& config, const std::string& numero,
                                   const std::string& serie, std::string& chave, bool regerar, bool rejeitada704,
                                   std::string& erro) {
    foundation::SqlUnitOfWork unidade(conexao);
    erro.clear();
    contexto.documentoAutXML.clear();
    try {
        TransacaoMontagem transacao(conexao);
        const std::string& codEmpresa = contexto.codEmpresa;
        const foundation::TIdentidadeNota nota(codEmpresa, numero, serie);
        query.SetSQL(kSqlCabecalho);
        nota.Vincular(query, "PCODEMPRESA", "PNUMNF", "PSERIE");
        query.Open();

        foundation::SqlQuery operacao(conexao, kSqlOperacao);
        operacao.ParamByName("PCODOPER").SetString(Campo(query, "CODOPER"));
        operacao.Open();

        foundation::SqlQuery filial(conexao, kSqlFilial);
        filial.ParamByName("PCODEMPRESA").SetString(codEmpresa);
        filial.Open();

        foundation::SqlQuery itens(conexao);
        GrupoDet::AbrirItens(itens, codEmpresa, numero, nota.SerieGravada());

        foundation::SqlQuery pagamento(conexao, kSqlPagamento);
        pagamento.ParamByName("PCODEMPRESA").SetString(codEmpresa);
        pagamento.ParamByName("PTIPOPEDIDO").SetString("56");
        pagamento.ParamByName("PCODPEDIDO").SetString(nota.CodigoPedido());
        pagamento.Open();

        pugi::xml_document documento;
        pugi::xml_node nfe = documento.append_child("NFe");
        AdicionarAtributo(nfe, "xmlns", kNamespaceNFe);

        const std::string serieCabecalho = foundation::Trim(Campo(query, "SERIE"));
        const std::string serieNota =
            serieCabecalho.empty() ? std::string()
                                   : SerieDocumento(foundation::TIdentidadeNota::SerieMostradaDe(serieCabecalho));
        if (serieNota.empty()) {
            erro = kErroSerie;
            return;
        }

        const std::string cnpj = Campo(filial, "CGC");
        const foundation::DateTime dataEmissao =
            query.Eof() ? foundation::DateTime() : query.FieldByName("DT_EMISSAO").AsDateTime();
        DadosNFCe dados{conexao, config, contexto, query, operacao, filial, itens, pagamento, documento, nfe};
        dados.numero = numero;
        dados.serie = serieNota;
        const ChaveNota decidida = DecidirChaveAcesso(
            Campo(query, "CHAVEACESSO"), regerar, rejeitada704, cnpj, dataEmissao,
            [&](const std::string& tipoEmissao) {
                return grupos_nfce::GerarChaveAcesso(dados, CodigoIBGEUF(Campo(filial, "ESTADO")), cnpj,
                                                     tipoEmissao, numero, serieNota, dataEmissao);
            });
        chave = decidida.chave;
        dados.chave = decidida.chave;
        dados.tipoEmissao = decidida.tipoEmissao;
        dados.codCidadeFilial = Campo(filial, "CODCIDADE");

        // The groups, in document order.
        dados.crt = grupos_nfce::RegimeTributario(dados);
        grupos_nfce::GerarInfNFe(dados);
        dados.tipoNF = grupos_nfce::TipoOperacao(dados);
        grupos_nfce::GerarIde(dados);
        dados.possuiISS = VerificarItensISS(itens, "");
        grupos_nfce::GerarEmit(dados);
        grupos_nfce::GerarDest(dados, erro);
        if (!erro.empty()) return;
        grupos_nfce::GerarAutXML(dados);
        grupos_nfce::GerarDet(dados, erro);
        if (!erro.empty()) return;
        grupos_nfce::GerarTotal(dados);
        if (Campo(query, "ENTREGADOMICILIO") == "S") {
            grupos_nfce::GerarTranspNFCe(dados);
        } else {
            grupos_nfce::GerarTranspNFe(dados);
        }
        const bool layout400 = VersaoLayoutParaNFCe(conexao, codEmpresa) == "4.00";
        if (layout400) {
            grupos_nfce::GerarPag(dados);
        } else {
            grupos_nfce::GerarPag310(dados);
        }
        grupos_nfce::GerarInfAdic(dados);
        // A note SEFAZ is certain to refuse for its totals is not signed.
        erro = ConferirTotaisNFCe(dados.infNFe, Campo(query, "TPOPERACAO") == "D" &&
                                                    Campo(query, "NOTACOMPLEMENTOIMPORTACAO") == "1");
        if (!erro.empty()) return;

        if (QRCodeNoDocumento(contexto.tipoAmbiente)) {
            pugi::xml_node suplementar = CriarNo(documento, "infNFeSupl");
            pugi::xml_node qrCode = CriarNo(documento, "qrCode");
            qrCode.append_child(pugi::node_cdata).set_value("&QR-CODE&");
            AdicionarNo(suplementar, qrCode);
            if (layout400) AdicionarTag(suplementar, "urlChave", "*URL-QR*");
            AdicionarNo(nfe, suplementar);
        }

        grupos_nfce::GerarInfRespTec(dados);  // the builder knows the date from which it is due
        erro = ConferirTextosUtf8(documento, numero);
        if (!erro.empty()) return;

        if (!fs::is_directory(foundation::Trim(config.DiretorioXML))) throw foundation::Erro(kErroDiretorio);
        const std::string arquivo = ArquivoXmlNFCe(config.DiretorioXMLComBarra(), nota);
        if (!GravarArquivoNFCe(arquivo, TextoDocumento(documento)).empty())
            throw foundation::Erro("Não foi possível gravar o arquivo " + arquivo + ".");
    } catch (const std::exception& e) {
        erro = SubstituirMarcador("Erro ao gerar xml. Motivo: %s", e.what());
    }
}

void TClassGerarXmlNFCe::FAssinaNFCe(foundation::SqlConnection& conexao, const std::string& pasta,
                                     const std::string& codEmpresa, const std::string& numero,
                                     const std::string& serie, bool certificadoA3, bool gerarLog, bool validar,
                                     std::string& erro) {
    const foundation::TIdentidadeNota nota(codEmpresa, numero, serie);
    const std::string arquivoAssinada = ArquivoNFeAssinada(pasta, nota);
    if (!validar) {
        // What the program said is kept beside the signed file; the caller
        // looks for the signed file and reads that copy when it is missing.
        PExecutarWs(ComandoAssinaNota(pasta, nota), arquivoAssinada, certificadoA3, gerarLog);
        return;
    }
    const std::string falha =
        FValidarXML(conexao, "NFC", codEmpresa, fs::path(arquivoAssinada).filename().string(), gerarLog);
    if (!falha.empty()) {
        Log().Info(kClasse, "Retorno Validação XML: " + falha);
        erro = TClassMsgErroNFe().TratarFalhaSchema(falha, certificadoA3);
    }
}

void TClassGerarXmlNFCe::MontarEnviNFe(const std::string& versao, int64_t lote, bool sincrono,
                                       std::string& cabecalho) {
    cabecalho = emission::MontarEnviNFe(versao, lote, sincrono);
}

}  // namespace emission
