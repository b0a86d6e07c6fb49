#include "emission/flows/transmitir_xml.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>

#include <pugixml.hpp>

#include "emission/cancel/evento_cancelamento.h"
#include "emission/cancel/gravar_retorno_cancelamento.h"
#include "emission/consultas_para_nfce.h"
#include "emission/control/consumo_indevido_bo.h"
#include "emission/documents/descricao_item_rejeicao.h"
#include "emission/documents/mensagemnfe_dao.h"
#include "emission/documents/no_xml.h"
#include "emission/documents/ret_cons_reci_nfe.h"
#include "emission/documents/ret_cons_reci_nfe_am.h"
#include "emission/documents/ret_envi_nfe.h"
#include "emission/documents/texto.h"
#include "emission/documents/textos_sefaz.h"
#include "emission/flows/consultar_nfce.h"
#include "emission/flows/gravar_ultima_transmissao.h"
#include "emission/flows/internet_conectada.h"
#include "emission/flows/montar_nfe_proc.h"
#include "emission/publish/thread_transmissao_nfe_ws.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/executar_assinador.h"
#include "emission/signer/ini_assinador.h"
#include "emission/xml/contexto_geracao.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/ui/pending_events.h"
#include "foundation/util/date_format.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

namespace fs = std::filesystem;

constexpr const char* kClasse = "TClassGerarXmlNFCe";
constexpr const char* kEmProcessamento = "EmProcessamento";
constexpr const char* kSemResposta =
    "Foi esperado o arquivo de retorno pela SEFAZ, mas não houve resposta.\r\nConsulte a NF-e, pela rotina de NF-e "
    "-> Pesquisa Status NF-e.";

void Log(const std::string& texto) { foundation::GetLog().Info(kClasse, texto); }

std::string NaoEncontrado(const std::string& arquivo) {
    return foundation::StringReplace(kArquivoRetornoNaoEncontrado, "%s", arquivo, false);
}

// A pause of the waits, slept in slices through the injected sleeper of the
// signer's timing (tests pass no time), the message loop's pending events
// handled after each. False, at once, when the work with the signer is
// over on this thread (the program's end, the window's stop): nothing is
// waited for then.
bool Esperar(int ms) {
    constexpr int kFatiaMs = 100;
    const TempoAssinador tempo = ObterTempoAssinador();
    for (int feito = 0; feito < ms; feito += kFatiaMs) {
        if (TrabalhoComAssinadorEncerrado()) return false;
        const std::chrono::milliseconds fatia(std::min(kFatiaMs, ms - feito));
        if (tempo.dormir)
            tempo.dormir(fatia);
        else
            std::this_thread::sleep_for(fatia);
        foundation::ui::ProcessPendingEvents();
    }
    return !TrabalhoComAssinadorEncerrado();
}

bool Existe(const std::string& arquivo) {
    std::error_code erro;
    return fs::exists(arquivo, erro);
}

void GravarArquivo(const std::string& arquivo, const std::string& texto) {
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    saida << texto;
    saida.close();
    if (!saida) throw foundation::Erro("Não foi possível gravar o arquivo \"" + arquivo + "\".");
}

// SEFAZ's reason, never empty: a blank reason is named by its status.
std::string Motivo(const std::string& xMotivo, const std::string& cStat) {
    return foundation::Trim(xMotivo).empty() ? "Status: " + cStat : xMotivo;
}

bool Autorizado(const std::string& cStat) { return cStat == "100" || cStat == "150"; }

// An answer file as one text (lines joined). An answer that starts with a
// second XML declaration loses the first one, on disk too.
std::optional<std::string> LerResposta(const std::string& arquivo) {
    std::string texto;
    try {
        texto = JuntarLinhas(LerArquivoTexto(arquivo));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const size_t p = texto.find('>');
    if (p != std::string::npos && texto.find("UTF-8", p + 1) != std::string::npos) {
        texto.erase(0, p + 1);
        GravarArquivo(arquivo, texto);
    }
    return texto;
}

pugi::xml_node Descendente(pugi::xml_node no, std::string_view nome) {
    for (pugi::xml_node filho = no.first_child(); filho; filho = filho.next_sibling()) {
        if (filho.type() != pugi::node_element) continue;
        if (NomeLocal(filho.name()) == nome) return filho;
        if (pugi::xml_node achado = Descendente(filho, nome)) return achado;
    }
    return {};
}

std::string TextoDe(pugi::xml_node no, std::string_view nome) {
    return Descendente(no, nome).child_value();
}

// A synchronous answer read by element names (retEnviNFe, the Amazonas
// retConsReciNFe or a retConsSitNFe): the batch's cStat and xMotivo and
// the note's infProt. False with `erro` when the text is no such answer.
bool LerRetornoSefaz(const std::string& texto, std::string& cStat, std::string& xMotivo, InfProtLido& inf,
                     std::string& raizLida, std::string& erro) {
    DocumentoXml documento;
    try {
        documento = CarregarTextoXml(texto);
    } catch (const std::exception& e) {
        erro = e.what();
        return false;
    }
    pugi::xml_node raiz;
    for (const char* nome : {"retEnviNFe", "retConsReciNFe", "retConsSitNFe"}) {
        try {
            raiz = RaizNFe(*documento, nome);
            break;
        } catch (const std::exception& e) {
            erro = e.what();
        }
    }
    if (!raiz) return false;
    raizLida = NomeLocal(raiz.name());
    cStat = TextoDe(raiz, "cStat");
    xMotivo = TextoDe(raiz, "xMotivo");
    const pugi::xml_node infProt = Descendente(raiz, "infProt");
    inf = {TextoDe(infProt, "tpAmb"),  TextoDe(infProt, "verAplic"), TextoDe(infProt, "chNFe"),
           TextoDe(infProt, "dhRecbto"), TextoDe(infProt, "nProt"),  TextoDe(infProt, "digVal"),
           TextoDe(infProt, "cStat"),  TextoDe(infProt, "xMotivo"),  TextoDe(infProt, "cMsg"),
           TextoDe(infProt, "xMsg")};
    return true;
}

// With SEFAZ's block in force, its text: nothing else happens then.
std::optional<std::string> BloqueioSefaz(foundation::SqlConnection& conexao) {
    foundation::DateTime fimBloqueio;
    if (!TConsumoIndevidoBO::getInstancia(&conexao)->emissaoBloqueadaSefaz(&fimBloqueio)) return std::nullopt;
    // The end the check read, not the one of the settings' start-up copy.
    return "O sistema foi bloqueado pela SEFAZ e não poderá realizar novas transmissões até " +
           foundation::DateTimeToStr(fimBloqueio) + ".\r" + "Por favor, aguarde este prazo para tentar novamente.";
}

// Every transmission past the block check ends by starting the
// publication of the branch's notes, whatever its result.
void IniciarPublicacao(const std::string& codEmpresa) {
    GetThreadTransmissaoNFeWSZyn().iniciar(codEmpresa, foundation::FormatDateTime("dd/mm/yy", foundation::Clock::Today()), 0);
}

// One transmission: the note, its settings and the files it exchanges.
class Transmissao {
public:
    Transmissao(foundation::SqlConnection& conexao, const std::string& codEmpresa, const NotasLote& notas,
                const TConfigECF& config)
        : conexao_(conexao),
          empresa_(codEmpresa),
          notas_(notas),
          config_(config),
          nota_(notas.Nota(0, codEmpresa)),
          chave_(nota_.Chave()) {}

    std::string Executar();

private:
    std::string Enviar();
    std::string Finalizar(std::string resultado);
    void RefazerArquivosA3();
    std::pair<std::string, std::string> TratarRetornoEnvio(const std::string& arquivo, bool sincrono);
    std::string FRetornoStatusLote(const std::string& nRec);
    std::string FTratarMensagemStatusLote(const std::string& arquivo);
    std::string FTrataRetornoSincronoNFCe(const std::string& arquivoConsulta, const std::string& arquivoEnvio);
    std::string FTratarMensagemStatusLoteSincrono(const std::string& arquivo);
    std::optional<std::string> LerRespostaDoLote(const std::string& arquivo, std::string& falha);
    std::string ResultadoFinal(const std::optional<std::string>& resposta) const;
    std::string DescreverItem(const std::string& resultado);
    std::string DicaGtin(const std::string& resultado);
    void RegistrarRejeicao(const std::string& cStat);
    bool Resgatar();
    bool AutorizacaoGravada();

    foundation::SqlConnection& conexao_;
    std::string empresa_;
    const NotasLote& notas_;
    const TConfigECF& config_;
    const foundation::TIdentidadeNota nota_;
    const std::string chave_;
    std::string pasta_;
    std::string cUF_;
    std::string loteRecusado_;  // cStat of a batch the submission answer refused (asynchronous)
    bool envioIniciado_ = false;  // the submission's signer ran: SEFAZ may hold the note
};

// Past the block check (FTransmitirXML's).
std::string Transmissao::Executar() {
    std::string resultado;
    try {
        resultado = Enviar();
    } catch (const EAssinadorEncerramento&) {
        // Before the submission SEFAZ has nothing of the note: nothing to
        // record. After it, this is an interrupted transmission (below).
        if (!envioIniciado_) throw;
        resultado = kSemResposta;
        try {
            GravarUltimaTransmissao(conexao_, nota_, resultado);
        } catch (const std::exception&) {
        }
    } catch (const std::exception& e) {
        resultado = e.what();
        if (resultado.empty()) resultado = "Falha na transmissão da nota " + nota_.Numero() + ".";
        // The failure is the note's last answer too (when the database still takes it).
        try {
            GravarUltimaTransmissao(conexao_, nota_, resultado);
        } catch (const std::exception&) {
        }
    }
    return Finalizar(resultado);
}

std::string Transmissao::Enviar() {
    pasta_ = config_.DiretorioXMLComBarra();
    const std::string uf = TClassGerarXmlNfe::EstadoFilial(conexao_, empresa_);
    cUF_ = std::to_string(TClassGerarXmlNfe::CodigoIBGEUF(uf));
    foundation::SqlQuery query(conexao_);
    GravarIniAssinador(query, "", config_, empresa_);

    bool conectado = InternetConectada();
    for (int i = 0; i < 3 && !conectado; ++i) {
        Esperar(200);
        conectado = InternetConectada();
    }
    if (!config_.Contingencia && !conectado) {
        GravarUltimaTransmissao(conexao_, nota_, "SEM COMUNICAÇÃO COM A SEFAZ");
        return "Falha de comunicação com a internet.";
    }
    Log("FTransmitirXML Nota:" + nota_.Numero() + " ChaveAcesso:" + chave_);
    if (config_.UtilizaCertificadoA3) RefazerArquivosA3();

    const std::string url = BuscarURLWebService(query, config_.UFWS, "2", config_.TipoAmbiente, config_.VersaoLayout);
    if (url.empty()) return "A URL para envio do lote para SEFAZ não foi cadastrada.";

    const std::string retEnvio = ArquivoRetEnvio(pasta_, nota_);
    const int espera = config_.TempoEsperaConting;
    std::string resultado = ExecutarEAguardarRetorno(
        ComandoEnvia(url, cUF_, config_.VersaoCabecXML, pasta_, nota_), retEnvio, config_.UtilizaCertificadoA3,
        config_.GerarLog, [espera](const std::string& a) { return AguardarArquivo(a, espera); });
    // From here on an end of the work (the program's, the window's stop)
    // interrupts a transmission SEFAZ may have: every later step starts no
    // signer and waits no more, and the transmission ends as a failure
    // with the last decision read, or none (see the header).
    envioIniciado_ = true;
    if (!resultado.empty()) {
        GravarUltimaTransmissao(conexao_, nota_, resultado);
        return resultado;
    }

    const bool sincrono = ValorParaNFCe(conexao_, empresa_, "TipoTransmissao").AsString() == "S";
    std::string nRec;
    std::tie(resultado, nRec) = TratarRetornoEnvio(retEnvio, sincrono);
    if (!resultado.empty() && config_.UFWS == "MT") {
        const int ultima = TConsumoIndevidoBO::getInstancia(&conexao_)->ultimaRejeicao(nota_);
        // SEFAZ-MT may have taken a note it answered with one of these.
        if ((ultima == 0 || ultima == 108 || ultima == 109 || ultima == 656 || ultima == 999) && Resgatar())
            return {};
    }
    if (!resultado.empty()) {
        // A batch SEFAZ refused is on record as the note's rejection in
        // every mode, as the synchronous answer records it: the front end
        // arms the excessive-use block (656) from that record.
        if (!loteRecusado_.empty()) RegistrarRejeicao(loteRecusado_);
        GravarUltimaTransmissao(conexao_, nota_, resultado);
        return resultado;
    }

    resultado = sincrono ? FTrataRetornoSincronoNFCe(ArquivoRetConsulta(pasta_, chave_), retEnvio)
                         : FRetornoStatusLote(nRec);
    if (!resultado.empty() && Resgatar()) resultado.clear();
    resultado = DescreverItem(resultado);
    if (!resultado.empty()) GravarUltimaTransmissao(conexao_, nota_, resultado);
    return DicaGtin(resultado);
}

std::string Transmissao::Finalizar(std::string resultado) {
    Log("Fim FTransmitirXML Nota:" + nota_.Numero() + " ChaveAcesso:" + chave_);
    // Empty means authorised to every caller: make sure the row says so.
    if (resultado.empty() && !AutorizacaoGravada())
        resultado = "A autorização da nota " + nota_.Numero() + " não foi gravada. Transmita a nota novamente.";
    if (resultado.empty() && !pasta_.empty()) {
        for (const std::string& arquivo :
             {ArquivoRetEnvio(pasta_, nota_), ArquivoRetStatus(pasta_, nota_), ArquivoConsLote(pasta_, nota_)}) {
            TClassGerarXmlNfe::ApagarArquivo(arquivo);
            if (arquivo != ArquivoConsLote(pasta_, nota_))
                TClassGerarXmlNfe::ApagarArquivo(ArquivoSaidaAssinador(arquivo));
        }
        TClassGerarXmlNfe::ApagarArquivo(pasta_ + nota_.NomeArquivo("ProcA3", ".txt"));
    }
    IniciarPublicacao(empresa_);
    return resultado;
}

bool Transmissao::AutorizacaoGravada() {
    try {
        foundation::SqlQuery query(conexao_,
                                   "Select Status From ComplNfce Where CodEmpresa = :PCodEmpresa And NumNfce = "
                                   ":PNumNfce And Serie = :PSerie");
        nota_.Vincular(query, "PCodEmpresa", "PNumNfce", "PSerie");
        query.Open();
        return !query.Eof() && query.FieldByName("Status").AsString() == "A";
    } catch (const std::exception&) {
        return false;
    }
}

// The rescue consultation. At the end of the work it is not started (nor
// counted) and finds nothing: the note waits as it is.
bool Transmissao::Resgatar() {
    if (TrabalhoComAssinadorEncerrado()) return false;
    try {
        return ConsultarAutorizacao(conexao_, nota_, config_);
    } catch (const EAssinadorEncerramento&) {
        return false;
    }
}

void Transmissao::RefazerArquivosA3() {
    const std::string assinada = ArquivoNFeAssinada(pasta_, nota_);
    if (!Existe(assinada)) {
        std::string erro = ExecutarEAguardarRetorno(ComandoAssinaNota(pasta_, nota_), assinada, true, config_.GerarLog,
                                                    [](const std::string& a) { return AguardarArquivo(a, 30); });
        if (!erro.empty() && !Existe(assinada)) {
            const std::string relatorio = AvaliarRetornoAssinatura(assinada);
            if (!relatorio.empty() && relatorio.front() == '-') erro = relatorio.substr(1);
        }
        if (!erro.empty()) throw foundation::Erro(erro);
        // Stored as the generation stores a signed note: QR code filled in
        // (file and row), QRCODE kept; the status stays as it is.
        ContextoGeracao contexto;
        contexto.versaoLayout = config_.VersaoLayout;
        contexto.versaoApl = config_.VersaoApl;
        contexto.tipoAmbiente = config_.TipoAmbiente;
        contexto.ufWS = config_.UFWS;
        contexto.codEmpresa = empresa_;
        TClassGerarXmlNFCe::FGravarNFCEAssinada(conexao_, contexto, empresa_, nota_.Numero(), nota_.Serie(), chave_,
                                                LerArquivoTexto(assinada), assinada, true, erro);
        if (!erro.empty()) throw foundation::Erro(erro);
    }
    if (!Existe(ArquivoLote(pasta_, nota_)))
        GerarXMLLote(conexao_, empresa_, config_.VersaoEnviLoteXML, pasta_, notas_,
                     ValorParaNFCe(conexao_, empresa_, "TipoTransmissao").AsString() == "S");
}

void Transmissao::RegistrarRejeicao(const std::string& cStat) {
    int valor = 0;
    if (foundation::TentarTextoParaInteiro(cStat, valor))
        TConsumoIndevidoBO::getInstancia(&conexao_)->registrarRejeicao(valor, nota_);
}

std::pair<std::string, std::string> Transmissao::TratarRetornoEnvio(const std::string& arquivo, bool sincrono) {
    const std::optional<std::string> texto = LerResposta(arquivo);
    if (!texto) {
        const bool contingencia = ValorParaNFCe(conexao_, empresa_, "Contingencia").AsString() == "S";
        return {contingencia ? std::string() : NaoEncontrado(arquivo), {}};
    }
    if (config_.UFWS == "AM" && sincrono && texto->find("retConsReciNFe") != std::string::npos) {
        const TXMLRetConsReciNFeType am = LoadretConsReciNFeAM(arquivo);
        if (am.cStat() == 104) return {{}, {}};
        RegistrarRejeicao(std::to_string(am.cStat()));
        return {Motivo(am.protNFe().infProt().xMotivo(), std::to_string(am.cStat())), {}};
    }
    const TXMLTRetEnviNFe retorno = LoadretEnviNFeTexto(*texto);
    const std::string cStat = retorno.cStat();
    if (config_.UFWS == "AM") {
        if (cStat == "103" || cStat == "104") return {{}, retorno.infRec().nRec()};
        loteRecusado_ = cStat;
        return {Motivo(retorno.xMotivo(), cStat), retorno.infRec().nRec()};
    }
    if (!sincrono) {
        if (cStat != "103") {
            loteRecusado_ = cStat;
            return {Motivo(retorno.xMotivo(), cStat), {}};
        }
        return {{}, retorno.infRec().nRec()};
    }
    const std::string cStatNota = retorno.protNFe().infProt().cStat();
    if (cStat == "104" && cStatNota != "100" && !cStatNota.empty())
        RegistrarRejeicao(cStatNota);
    else if (cStat.empty())
        return {Motivo(retorno.xMotivo(), cStat), {}};
    else if (cStat != "104")
        RegistrarRejeicao(cStat);
    return {{}, {}};
}

std::string Transmissao::ResultadoFinal(const std::optional<std::string>& resposta) const {
    if (!resposta) return kSemResposta;
    if (*resposta == kProcessado) return {};
    if (*resposta == kEmProcessamento) return "Lote em processamento";
    return "-Rejeicao-" + *resposta;
}

std::string Transmissao::FRetornoStatusLote(const std::string& nRec) {
    const std::string pedido = ArquivoConsLote(pasta_, nota_);
    MontarConsReciNFe(pedido, nRec, config_.TipoAmbiente, config_.VersaoProcLoteXML, AguardarArquivoRetornoNFe);
    foundation::SqlQuery query(conexao_);
    const std::string url = BuscarURLWebService(query, config_.UFWS, "3", config_.TipoAmbiente, config_.VersaoLayout);
    const std::string retorno = ArquivoRetStatus(pasta_, nota_);
    TClassGerarXmlNfe::ApagarArquivo(retorno);
    Log("FRetornoStatusLote StatusLote Nota:" + nota_.Numero());

    // At the end of the work the loop stops with the last answer read.
    std::optional<std::string> resposta, ultima;
    for (int tentativa = 1; tentativa <= 16; ++tentativa) {
        if (!Esperar(2000)) {
            resposta = ultima;
            break;
        }
        try {
            PExecutarWs(ComandoResultado(url, cUF_, config_.VersaoCabecXML, pasta_, nota_), retorno,
                        config_.UtilizaCertificadoA3, config_.GerarLog);
        } catch (const EAssinadorEncerramento&) {
            resposta = ultima;
            break;
        }
        const bool seguir = Esperar(300);
        if (Existe(retorno)) {
            const std::string lido = FTratarMensagemStatusLote(retorno);
            if (lido != kEmProcessamento || tentativa >= 15) {
                resposta = lido;
                break;
            }
            ultima = lido;
        }
        if (!seguir) {
            resposta = ultima;
            break;
        }
    }
    return ResultadoFinal(resposta);
}

// The batch answer as text; without it, `falha` says why (also logged).
std::optional<std::string> Transmissao::LerRespostaDoLote(const std::string& arquivo, std::string& falha) {
    Log("FTratarMensagemStatusLote Nota:" + nota_.Numero());
    std::optional<std::string> texto = LerResposta(arquivo);
    if (!texto) {
        falha = NaoEncontrado(arquivo);
        foundation::GetLog().Erro(kClasse, "FTratarMensagemStatusLote Nota:" + nota_.Numero() + " Erro:" + falha);
    }
    return texto;
}

std::string Transmissao::FTratarMensagemStatusLote(const std::string& arquivo) {
    std::string falha;
    const std::optional<std::string> texto = LerRespostaDoLote(arquivo, falha);
    if (!texto) return falha;
    std::optional<TXMLTRetConsReciNFe> retorno;
    try {
        const DocumentoXml documento = CarregarTextoXml(*texto);
        retorno.emplace(documento, RaizNFe(*documento, "retConsReciNFe"));
    } catch (const std::exception& e) {
        // A broken answer is a failure to report, never a decision.
        return std::string(e.what()).empty() ? NaoEncontrado(arquivo) : e.what();
    }
    const std::string cStat = retorno->cStat();
    if (cStat == "105") return kEmProcessamento;
    Log("FTratarMensagemStatusLote Nota:" + nota_.Numero() + " CodigoRetorno:" + cStat);
    if (cStat != "104") {
        RegistrarRejeicao(cStat);  // the result of the batch refused, as the submission's refusal
        return Motivo(retorno->xMotivo(), cStat);
    }
    return FGravaProtocolo(conexao_, *retorno, empresa_, notas_);
}

std::string Transmissao::FTrataRetornoSincronoNFCe(const std::string& arquivoConsulta, const std::string& arquivoEnvio) {
    Log("FTrataRetornoSincronoNFCe StatusLote Nota:" + nota_.Numero());
    // At the end of the work the loop stops with the last answer read.
    std::optional<std::string> resposta, ultima;
    for (int tentativa = 1; tentativa <= 61; ++tentativa) {
        bool seguir = Existe(arquivoEnvio) || Esperar(300);
        const std::string arquivo =
            Existe(arquivoEnvio) ? arquivoEnvio : Existe(arquivoConsulta) ? arquivoConsulta : std::string();
        if (!arquivo.empty()) {
            const std::string lido = FTratarMensagemStatusLoteSincrono(arquivo);
            if (lido != kEmProcessamento || tentativa >= 60) {
                resposta = lido;
                break;
            }
            ultima = lido;
            // The answer may change meanwhile; do not spin on it.
            seguir = seguir && Esperar(300);
        }
        if (!seguir) {
            resposta = ultima;
            break;
        }
    }
    return ResultadoFinal(resposta);
}

std::string Transmissao::FTratarMensagemStatusLoteSincrono(const std::string& arquivo) {
    std::string falha;
    const std::optional<std::string> texto = LerRespostaDoLote(arquivo, falha);
    if (!texto) return falha;
    std::string cStat, xMotivo, raiz, erro;
    InfProtLido inf;
    if (!LerRetornoSefaz(*texto, cStat, xMotivo, inf, raiz, erro)) return erro.empty() ? NaoEncontrado(arquivo) : erro;
    // Amazonas answers a synchronous batch with a result whose protocol has no number.
    const bool semNumero = config_.UFWS == "AM" && raiz == "retConsReciNFe";
    if (inf.cStat == "854" || inf.cStat == "806") {
        TMensagemnfeDao mensagens(conexao_);
        const int p = foundation::Pos("[nItem:", inf.xMotivo);
        inf.xMotivo = inf.cStat == "854"
                          ? mensagens.detalharRejeicao("854", inf.xMotivo, false, "", "", "") +
                                (p > 0 ? " " + foundation::Copy(inf.xMotivo, p, foundation::Length(inf.xMotivo)) : "")
                          : mensagens.detalharRejeicao("806", inf.xMotivo, false, nota_.Numero(),
                                                       nota_.CodEmpresa(), nota_.SerieGravada());
    }
    if (cStat == "100" && xMotivo == "Autorizado o uso da NF-e") {
        cStat = "104";
        xMotivo = "Lote processado";
    }
    if (cStat == "105") return kEmProcessamento;
    Log("FTratarMensagemStatusLote Nota:" + nota_.Numero() + " CodigoRetorno:" + cStat);
    if (cStat != "104") return Motivo(xMotivo, cStat);
    if (Autorizado(inf.cStat)) return FGravaProtocoloSincNFCE(conexao_, inf, empresa_, notas_, semNumero);
    const std::string resultado = foundation::Pos("Status: " + inf.cStat, inf.xMotivo) > 0
                                      ? " " + inf.xMotivo
                                      : " Status: " + inf.cStat + " - " + inf.xMotivo;
    Log("Result: " + resultado);
    FGravaProtocoloSincNFCE(conexao_, inf, empresa_, notas_, semNumero);
    return resultado;
}

std::string Transmissao::DescreverItem(const std::string& resultado) {
    const size_t p = foundation::LowerCase(resultado).find("[nitem:");
    if (p == std::string::npos) return resultado;
    // The item number is the digits right after the marker.
    size_t fim = p + 7;
    while (fim < resultado.size() && resultado[fim] >= '0' && resultado[fim] <= '9') ++fim;
    int item = 0;
    if (!foundation::TentarTextoParaInteiro(resultado.substr(p + 7, fim - p - 7), item)) return resultado;
    try {
        return resultado.substr(0, p) + ".\r\nItem: " + DescricaoItemRejeicao(nota_, conexao_, item);
    } catch (const std::exception& e) {
        foundation::GetLog().Erro(kClasse, e.what());
        return resultado;  // SEFAZ's own reason stays
    }
}

std::string Transmissao::DicaGtin(const std::string& resultado) {
    if (resultado.find("GTIN (cEAN) sem informação") == std::string::npos) return resultado;
    auto parametros = foundation::TParametrosBO::getInstancia(&conexao_);
    const auto atual = parametros->getParaDivEmp(empresa_, "ENVIARSEMGTIN");
    if (foundation::TParaDivEmp::LerCampoInteger(atual.get()) == 1) return resultado;
    parametros->gravaParaDivEmp(empresa_, "ENVIARSEMGTIN", "I", foundation::SqlValue::Integer(1), "", 0, &conexao_);
    return resultado + "\r" + "Tente transmitir novamente.";
}

}  // namespace

std::string FTransmitirXML(foundation::SqlConnection& conexao, const std::string& codEmpresa, const NotasLote& notas,
                           const TConfigECF& config) {
    if (notas.Quantidade() == 0) return "Nenhuma nota informada para a transmissão.";
    // An entry that names no note (an access key that is not 44 digits, a
    // number or series that is no note's) fails this note like any other
    // failure past the block check: returned, kept as its last answer where
    // the number and series allow, and the publication started, so that the
    // caller goes on with its other notes.
    if (auto bloqueio = BloqueioSefaz(conexao)) return *bloqueio;
    std::optional<Transmissao> transmissao;
    try {
        transmissao.emplace(conexao, codEmpresa, notas, config);
    } catch (const std::exception& e) {
        const std::string falha = e.what();
        Log("FTransmitirXML " + falha);
        try {
            GravarUltimaTransmissao(conexao, foundation::TIdentidadeNota(codEmpresa, notas.numeros[0], notas.series[0]),
                                    falha);
        } catch (const std::exception&) {
        }
        IniciarPublicacao(codEmpresa);
        return falha;
    }
    return transmissao->Executar();
}

void GerarXMLLote(foundation::SqlConnection& conexao, const std::string& codEmpresa, const std::string& versao,
                  const std::string& pasta, const NotasLote& notas, bool sincrono) {
    if (notas.Quantidade() == 0) return;
    const std::string textoLote = TClassGerarXmlNfe::ProximoLote(conexao);
    int64_t lote = 0;
    try {
        lote = std::stoll(textoLote);
    } catch (const std::exception&) {
        throw foundation::Erro(textoLote);
    }
    std::string texto = MontarEnviNFe(versao, lote, sincrono) + "\r\n";
    foundation::SqlQuery query(conexao,
                               "Select NFCeAssinadaXML From ComplNFCe Where CodEmpresa = :PCodEmpresa And NumNFCe = "
                               ":PNumNfce And Serie = :PSerie");
    for (size_t i = 0; i < notas.Quantidade(); ++i) {
        notas.Nota(i, codEmpresa).Vincular(query, "PCodEmpresa", "PNumNfce", "PSerie");
        query.Open();
        // A note inside the batch carries no declaration of its own.
        if (!query.Eof()) texto += NotaSemDeclaracao(query.FieldByName("NFCeAssinadaXML").AsString()) + "\r\n";
    }
    texto += "</enviNFe>\r\n";
    const foundation::TIdentidadeNota primeira = notas.Nota(0, codEmpresa);
    GravarArquivo(ArquivoLote(pasta, primeira), texto);
}

}  // namespace emission
