#include "emission/flows/consultar_nfce.h"

#include <exception>
#include <filesystem>
#include <optional>

#include "emission/cancel/evento_cancelamento.h"
#include "emission/cancel/gravar_retorno_cancelamento.h"
#include "emission/consultas_para_nfce.h"
#include "emission/documents/esefaz.h"
#include "emission/documents/mensagemnfe_dao.h"
#include "emission/documents/ret_cons_sit_nfe.h"
#include "emission/flows/executar_consulta_situacao.h"
#include "emission/flows/gravar_data_hora_sefaz.h"
#include "emission/flows/gravar_protocolo.h"
#include "emission/flows/montar_nfe_proc.h"
#include "emission/flows/reconciliar_cancelamento.h"
#include "emission/signer/comando_assinador.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"
#include "foundation/util/transacao.h"

namespace emission {
namespace {

namespace fs = std::filesystem;
using foundation::SqlQuery;

bool Autorizado(const std::string& cStat) { return cStat == "100" || cStat == "150"; }

void VincularNota(SqlQuery& query, const NotaConsultada& nota) { nota.Vincular(query, "CODEMPRESA", "NUMNF", "SERIE"); }

TXMLTRetConsSitNFe CarregarResposta(const std::string& arquivo) {
    try {
        return LoadretConsSitNFe(arquivo);
    } catch (const std::exception&) {
        throw foundation::Erro("Erro na leitura do arquivo de retorno " + arquivo);
    }
}

// A statement of its own transaction; a failure rolls back and raises
// `prefixo` + the failure's message.
template <class Escrever>
void EmTransacao(foundation::SqlConnection& conexao, const std::string& prefixo, Escrever escrever) {
    try {
        foundation::IniciarTransacao(conexao, 1);
        escrever();
        foundation::ConfirmarTransacao(conexao, 1);
    } catch (const std::exception& e) {
        foundation::DesfazerTransacao(conexao, 1);
        throw foundation::Erro(prefixo + e.what());
    }
}

std::string ColunaDaNota(foundation::SqlConnection& conexao, const NotaConsultada& nota, const std::string& coluna) {
    SqlQuery query(conexao, "SELECT " + coluna +
                                " FROM COMPLNFCE WHERE CODEMPRESA = :CODEMPRESA AND NUMNFCE = :NUMNF AND SERIE = :SERIE");
    VincularNota(query, nota);
    query.Open();
    return query.Eof() ? std::string() : query.FieldByName(coluna).AsString();
}

// The note as the generation left it signed on disk, when that file is the
// note of this key.
std::optional<std::string> XmlAssinadoDoDisco(foundation::SqlConnection& conexao, const NotaConsultada& nota) {
    TParaNFe paraNFe;
    TClassGerarXmlNfe::CarregarParaNFe(conexao, nota.CodEmpresa(), paraNFe);
    if (paraNFe.PastaNFeAssinada.empty()) return std::nullopt;
    const std::string arquivo = ArquivoNFeAssinada(paraNFe.DiretorioXML + paraNFe.PastaNFeAssinada, nota);
    try {
        const std::string texto = LerArquivoTexto(arquivo);
        const int p = foundation::Pos("<infNFe Id=\"NFe", texto);
        if (p > 0 && foundation::Copy(texto, p + 15, 44) == nota.Chave()) return texto;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// A cancellation SEFAZ holds but the row lacks: the signed event left in the
// XML folder (CancAssinada*.xml naming the key) is stored for publication.
void BuscarCancelamentoNaPasta(foundation::SqlConnection& conexao, const NotaConsultada& nota,
                               const std::string& pasta) {
    if (!foundation::Trim(ColunaDaNota(conexao, nota, "CANCELASSINADAXML")).empty() &&
        !foundation::Trim(ColunaDaNota(conexao, nota, "MOTIVOCANC")).empty())
        return;
    std::error_code erro;
    for (const auto& entrada : fs::directory_iterator(PastaArquivosAssinador(pasta), erro)) {
        const std::string nome = entrada.path().filename().string();
        if (nome.rfind("CancAssinada", 0) != 0 || !foundation::SameText(entrada.path().extension().string(), ".xml"))
            continue;
        std::string texto;
        try {
            texto = JuntarLinhas(LerArquivoTexto(entrada.path().string()));
        } catch (const std::exception&) {
            continue;
        }
        if (texto.find(nota.Chave()) == std::string::npos) continue;
        if (texto.rfind("<?xml", 0) == 0) texto.erase(0, texto.find("?>") + 2);
        const std::string motivo = TClassGerarXmlNfe::TextoEntreTags("<xJust>", "</xJust>", texto);
        EmTransacao(conexao, "Ocorreu erro na gravação do cancelamento. Motivo: ", [&] {
            SqlQuery query(conexao,
                           " UPDATE COMPLNFCE COMPLNFCE SET COMPLNFCE.CANCELASSINADAXML = :CANCELASSINADAXML, "
                           "COMPLNFCE.MOTIVOCANC = :MOTIVOCANC, COMPLNFCE.SINCCANCELAMEnto = 1 WHERE CODEMPRESA = "
                           ":CODEMPRESA AND NUMNFCE = :NUMNF AND SERIE = :SERIE");
            query.ParamByName("CANCELASSINADAXML").SetBlobText(texto);
            query.ParamByName("MOTIVOCANC").SetString(motivo);
            VincularNota(query, nota);
            query.ExecSQL();
        });
        return;
    }
}

void GravarStatus(foundation::SqlConnection& conexao, const NotaConsultada& nota, const std::string& status,
                  const std::optional<std::string>& xml) {
    EmTransacao(conexao, "Ocorreu erro na gravação do status. Motivo: ", [&] {
        SqlQuery query(conexao, std::string("UPDATE COMPLNFCE SET STATUS = :STATUS") +
                                    (xml ? " , NFCEASSINADAXML = :NFCEASSINADAXML " : "") +
                                    " WHERE CODEMPRESA = :CODEMPRESA AND NUMNFCE = :NUMNF AND SERIE = :SERIE");
        query.ParamByName("STATUS").SetString(status);
        if (xml) query.ParamByName("NFCEASSINADAXML").SetBlobText(*xml);
        VincularNota(query, nota);
        query.ExecSQL();
    });
}

void GravarXmlAssinado(foundation::SqlConnection& conexao, const NotaConsultada& nota, const std::string& xml) {
    EmTransacao(conexao, "Ocorreu erro na gravação do XML Assinado. Motivo: ", [&] {
        SqlQuery query(conexao,
                       "UPDATE COMPLNFCE SET NFCEASSINADAXML = :NFCEASSINADAXML WHERE CODEMPRESA = :CODEMPRESA AND "
                       "NUMNFCE = :NUMNF AND SERIE = :SERIE");
        query.ParamByName("NFCEASSINADAXML").SetBlobText(xml);
        VincularNota(query, nota);
        query.ExecSQL();
    });
}

}  // namespace

std::string AplicarRetornoConsulta(foundation::SqlConnection& conexao, const NotaConsultada& nota,
                                   const std::string& pasta, const std::string* nfceAssinada, bool gravarChave) {
    const std::string arquivo = ArquivoRetConsulta(pasta, nota.Chave());
    const TXMLTRetConsSitNFe resposta = CarregarResposta(arquivo);
    const TXMLInfProt inf = resposta.protNFe().infProt();
    // An authorisation is recorded only with its protocol and its moment.
    const std::string falta = FaltaNaAutorizacao(nota.Chave(), inf.nProt(), inf.dhRecbto());
    if (!falta.empty()) throw foundation::Erro(falta);

    SqlQuery query(conexao, "");
    const std::string versaoProcLote = CampoParaNFCe(query, nota.CodEmpresa(), "VersaoProcLoteXML");
    const std::string portalFiscal = CampoParaNFCe(query, nota.CodEmpresa(), "PortalFiscal");
    EmTransacao(conexao, "Ocorreu erro na gravação do protocolo. Motivo: ", [&] {
        // A stored nfeProc stays unless it is missing or a placeholder left
        // by a consultation that found no authorisation.
        const std::string guardado = ColunaDaNota(conexao, nota, "PROTNFEASSINADAXML");
        const bool novoProc = foundation::Trim(guardado).empty() || guardado.find("<tpAmb></tpAmb>") != std::string::npos;
        std::string proc;
        if (novoProc) {
            const std::string notaAssinada =
                nfceAssinada ? *nfceAssinada : ColunaDaNota(conexao, nota, "NFCEASSINADAXML");
            proc = MontarNFeProc40(notaAssinada, ProtNFeDaConsulta(nota.Chave(), versaoProcLote, portalFiscal, resposta));
        }
        const bool comMensagem = !inf.cMsg().empty();
        std::string sql =
            "UPDATE COMPLNFCE SET STATUS = :STATUS, STATUSPROC = :STATUSPROC, PROTOCOLO = :PROTOCOLO, "
            "DATAHORAPROTOCOLO = :DATAHORAPROTOCOLO, SINCEMISSAO = 1";
        if (novoProc) sql += " , PROTNFEASSINADAXML = :PROTNFEASSINADAXML ";
        if (nfceAssinada) sql += " , NFCEASSINADAXML = :NFCEASSINADAXML ";
        if (comMensagem) sql += std::string(" , CODMENSAGEMSEFAZ = :CODMENSAGEMSEFAZ ") + " , MENSAGEMSEFAZ    = :MENSAGEMSEFAZ    ";
        if (gravarChave) sql += " , CHAVEACESSO = :CHAVEACESSO ";
        sql += " WHERE CODEMPRESA = :CODEMPRESA AND NUMNFCE = :NUMNF AND SERIE = :SERIE";
        SqlQuery update(conexao, sql);
        update.ParamByName("STATUS").SetString("A");
        update.ParamByName("STATUSPROC").SetString(resposta.cStat());
        update.ParamByName("PROTOCOLO").SetString(inf.nProt());
        if (inf.dhRecbto().empty())
            update.ParamByName("DATAHORAPROTOCOLO").SetDateTime(foundation::DateTime());
        else
            update.ParamByName("DATAHORAPROTOCOLO").SetDateTime(TClassGerarXmlNfe::ConverterDataHoraXML(inf.dhRecbto()));
        if (novoProc) update.ParamByName("PROTNFEASSINADAXML").SetBlobText(proc);
        if (nfceAssinada) update.ParamByName("NFCEASSINADAXML").SetBlobText(*nfceAssinada);
        if (comMensagem) {
            update.ParamByName("CODMENSAGEMSEFAZ").SetString(inf.cMsg());
            update.ParamByName("MENSAGEMSEFAZ").SetString(inf.xMsg());
        }
        if (gravarChave) update.ParamByName("CHAVEACESSO").SetString(nota.Chave());
        VincularNota(update, nota);
        if (update.ExecSQL() == 0) throw foundation::Erro("A nota " + nota.Numero() + " não foi encontrada.");
        GravarDataHoraSefaz(inf.dhRecbto(), conexao);
    });
    return foundation::Trim(inf.xMotivo()).empty() ? resposta.xMotivo() : inf.xMotivo();
}

bool ConsultarAutorizacao(foundation::SqlConnection& conexao, const NotaConsultada& nota, const TConfigECF& config) {
    if (foundation::Trim(nota.Chave()).empty()) return false;
    RetornoConsultaSituacao retorno;
    ExecutarConsultaSituacao(conexao, nota.Chave(), retorno, nota.CodEmpresa(), false, config);
    if (!Autorizado(retorno.cStat)) return false;
    SqlQuery query(conexao, "");
    const std::string pasta = CampoParaNFCe(query, nota.CodEmpresa(), "DiretorioXML");
    bool gravada = false;
    try {
        AplicarRetornoConsulta(conexao, nota, pasta, nullptr, true);
        gravada = true;
    } catch (const std::exception&) {
        gravada = false;
    }
    TClassGerarXmlNfe::ApagarArquivo(ArquivoRetConsulta(pasta, nota.Chave()));
    return gravada;
}

void ProcessarRetornoConsulta(foundation::SqlConnection& conexao, const NotaConsultada& nota) {
    SqlQuery query(conexao, "");
    const std::string pasta = CampoParaNFCe(query, nota.CodEmpresa(), "DiretorioXML");
    const TXMLTRetConsSitNFe resposta = CarregarResposta(ArquivoRetConsulta(pasta, nota.Chave()));
    if (!Autorizado(resposta.cStat())) {
        const std::string motivo = foundation::Trim(resposta.protNFe().infProt().xMotivo()).empty()
                                       ? resposta.xMotivo()
                                       : resposta.protNFe().infProt().xMotivo();
        throw ESefaz(TMensagemnfeDao(conexao).detalharRejeicao(resposta.cStat(), motivo, false, "", "", ""),
                     resposta.cStat());
    }
    AplicarRetornoConsulta(conexao, nota, pasta);
}

std::string ConsultarNFCe(foundation::SqlConnection& conexao, const std::string& statusNota,
                          const std::string& assinadaXml, const NotaConsultada& nota, const TConfigECF& config) {
    if (foundation::Trim(nota.Chave()).empty()) throw foundation::Erro("A chave de acesso informada está vazia.");
    SqlQuery query(conexao, "");
    const std::string versaoProcLote = CampoParaNFCe(query, nota.CodEmpresa(), "VersaoProcLoteXML");
    const std::string portalFiscal = CampoParaNFCe(query, nota.CodEmpresa(), "PortalFiscal");
    const std::string pasta = CampoParaNFCe(query, nota.CodEmpresa(), "DiretorioXML");

    RetornoConsultaSituacao retorno;
    const std::string resultado = ExecutarConsultaSituacao(conexao, nota.Chave(), retorno, nota.CodEmpresa(), false, config);
    if (retorno.cStat.empty()) throw ESefaz(resultado, "");

    const std::optional<std::string> xmlDisco =
        assinadaXml == "N" ? XmlAssinadoDoDisco(conexao, nota) : std::optional<std::string>();
    if (Autorizado(retorno.cStat)) {
        AplicarRetornoConsulta(conexao, nota, pasta, xmlDisco ? &*xmlDisco : nullptr);
        return "Autorizada";
    }

    // Not authorised: a placeholder nfeProc keeps the answer until an
    // authorising consultation replaces it.
    if (foundation::Trim(ColunaDaNota(conexao, nota, "PROTNFEASSINADAXML")).empty()) {
        const std::string arquivo = ArquivoRetConsulta(pasta, nota.Chave());
        const TXMLTRetConsSitNFe resposta = CarregarResposta(arquivo);
        const std::string proc = MontarNFeProc40(ColunaDaNota(conexao, nota, "NFCEASSINADAXML"),
                                                 ProtNFeDaConsulta(nota.Chave(), versaoProcLote, portalFiscal, resposta));
        EmTransacao(conexao, "Ocorreu erro na gravação do protocolo. Motivo: ", [&] {
            SqlQuery update(conexao,
                            "UPDATE COMPLNFCE SET PROTNFEASSINADAXML = iif((PROTNFEASSINADAXML IS NULL OR "
                            "PROTNFEASSINADAXML = ''), :PROTNFEASSINADA, PROTNFEASSINADAXML) WHERE CODEMPRESA = "
                            ":CODEMPRESA AND NUMNFCE = :NUMNF AND SERIE = :SERIE");
            update.ParamByName("PROTNFEASSINADA").SetBlobText(proc);
            VincularNota(update, nota);
            update.ExecSQL();
        });
    }

    bool xmlGravado = false;
    if (retorno.cStat == "101") {
        BuscarCancelamentoNaPasta(conexao, nota, pasta);
        ReconciliarCancelamento(conexao, nota);
    }
    if (retorno.cStat == "301" || retorno.cStat == "205") {
        GravarStatus(conexao, nota, "D", xmlDisco);
        xmlGravado = xmlDisco.has_value();
    } else if (statusNota == "P" || statusNota == "L" || statusNota == "E") {
        GravarStatus(conexao, nota, "R", xmlDisco);
        xmlGravado = xmlDisco.has_value();
    } else if (statusNota == "I" && assinadaXml == "N") {
        GravarXmlAssinado(conexao, nota, xmlDisco ? *xmlDisco : std::string("XML não Encontrado no diretorio."));
        xmlGravado = true;
    }
    if (!xmlGravado && xmlDisco) GravarXmlAssinado(conexao, nota, *xmlDisco);
    throw ESefaz(retorno.mensagem, retorno.cStat);
}

}  // namespace emission
