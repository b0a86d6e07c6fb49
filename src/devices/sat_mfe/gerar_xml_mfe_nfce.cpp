// The NFC-e operations of the Integrador exchange: sending a note's batch,
// cancelling a note by SEFAZ's event and applying SEFAZ's answer to the note.
#include "devices/sat_mfe/gerar_xml_mfe.h"

#include <filesystem>

#include "bindings/integrador/envelope_soap.h"
#include "emission/cancel/cancelar_nfce.h"
#include "emission/flows/gravar_protocolo.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/executar_assinador.h"
#include "emission/signer/trata_retorno_certificado_a3.h"
#include "emission/xml/data_hora_utc.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/erp/complnfce_dao.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/erp/nfsaidc_dao.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/date_format.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace devices::sat_mfe {

namespace comando = bindings::integrador::comando;

namespace {

const char* const kNamespaceAutorizacao = "http://www.portalfiscal.inf.br/nfe/wsdl/NfeAutorizacao";

// The branch the session works for (null when none is logged).
std::shared_ptr<const foundation::TFiliais> FilialDaSessao() {
    try {
        return foundation::TSessao::getInstancia().getFilialLogada();
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string EmpresaDaSessao() {
    auto filial = FilialDaSessao();
    return filial ? filial->Codempresa : "";
}

// "yyyymmddhhnnss" read as a moment; nothing when it is not one.
std::optional<foundation::DateTime> DataHoraDe14Digitos(const std::string& texto) {
    if (texto.size() != 14 || texto.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    using foundation::Copy;
    return foundation::TryStrToDateTime(Copy(texto, 7, 2) + "/" + Copy(texto, 5, 2) + "/" + Copy(texto, 1, 4) + " " +
                                        Copy(texto, 9, 2) + ":" + Copy(texto, 11, 2) + ":" + Copy(texto, 13, 2));
}

std::string Escapar(const std::string& texto) {
    std::string saida;
    for (char c : texto) {
        if (c == '&') saida += "&amp;";
        else if (c == '<') saida += "&lt;";
        else if (c == '>') saida += "&gt;";
        else saida += c;
    }
    return saida;
}

void RemoverPrimeira(std::string& texto, const std::string& parte) {
    const size_t pos = texto.find(parte);
    if (pos != std::string::npos) texto.erase(pos, parte.size());
}

}  // namespace

std::unique_ptr<foundation::TNfsaidc> TGerarXMLMFE::BuscarNfsaidc(const std::string& numero, const std::string& serie,
                                                                  foundation::SqlConnection* conexao) {
    if (!conexao) return nullptr;
    return foundation::TNfsaidcDao(conexao).buscaPorChave(foundation::TIdentidadeNota(EmpresaDaSessao(), numero, serie), false);
}

std::unique_ptr<foundation::TComplnfce> TGerarXMLMFE::BuscarComplnfce(const std::string& numero,
                                                                      const std::string& serie,
                                                                      foundation::SqlConnection* conexao) {
    if (!conexao) return nullptr;
    return foundation::TComplnfceDao(*conexao).buscaPorChave(foundation::TIdentidadeNota(EmpresaDaSessao(), numero, serie));
}

std::optional<comando::TXMLIntegradorType> TGerarXMLMFE::MontarComandoNFCe(
    const std::string& metodo, int sessao, int cUF, const std::string& dados, const std::string& numero,
    const std::string& serie, bool horaEmissao, foundation::SqlConnection* conexao) {
    if (Ambiente != 1 && Ambiente != 2) return std::nullopt;
    comando::TXMLIntegradorType c = comando::NewIntegrador();
    c.Identificador().SetValor(std::to_string(sessao));
    c.Componente().SetNome("NFCE");
    c.Componente().Metodo().SetNome(Ambiente == 1 ? metodo : "H" + metodo);

    std::string dataHora;
    double valor = 0;
    if (auto nota = BuscarNfsaidc(numero, serie, conexao)) {
        const auto quando = foundation::TryStrToDateTime(foundation::DateToStr(nota->Dt_emissao) + " " +
                                                         (horaEmissao ? nota->Horaemissao : nota->Horasaida));
        if (quando) dataHora = foundation::FormatDateTime("yyyymmddhhnnss", *quando);
        valor = nota->Totalnf;
    }
    AdicionarParametroIntegrador(c, "numeroSessao", std::to_string(sessao));
    AdicionarParametroIntegrador(c, "cUF", std::to_string(cUF));
    AdicionarParametroIntegrador(c, "dados", foundation::Trim(dados));
    AdicionarParametroIntegrador(c, "NumeroNFCe", numero);
    AdicionarParametroIntegrador(c, "DataHoraNFCeGerado", dataHora);
    AdicionarParametroIntegrador(c, "ValorNFCe", foundation::FormatFloat("#,##0.00", valor, foundation::kFormatoBrasil));
    return c;
}

std::string TGerarXMLMFE::EnviarNFCeIntegrador(const std::string& arquivoLote, const std::string& numero,
                                               const std::string& serie, int sessao, int cUF,
                                               foundation::SqlConnection* conexao) {
    TipoResposta = 0;
    NumeroSessao = sessao;
    const std::string dados = CarregarEnvelopeBase64(arquivoLote);
    if (dados.empty()) return kDocumentoVazio;
    auto c = MontarComandoNFCe("NfeAutorizacaoLote12", sessao, cUF, dados, numero, serie, false, conexao);
    if (!c) return kAmbienteNaoInformado;
    return EnviarComandoIntegrador(*c, true);
}

std::string TGerarXMLMFE::FormatarDataHoraEvento(const std::string& texto, foundation::SqlConnection& conexao) {
    const auto quando = DataHoraDe14Digitos(texto);
    if (!quando) throw foundation::Erro("Erro ao converter data :" + texto);
    return emission::FormatarDataHoraUTC("CE", conexao, *quando);
}

std::string TGerarXMLMFE::MontarEnvEvento(const std::string& arquivo, const std::string& chave,
                                          const std::string& dataHora, const std::string& cOrgao,
                                          const std::string& justificativa, const std::string& protocolo,
                                          foundation::SqlConnection& conexao) {
    const std::string empresa = EmpresaDaSessao();
    const auto quando = DataHoraDe14Digitos(dataHora);
    if (!quando) return "Erro ao gerar xml. Motivo: data e hora do evento inválida: \"" + dataHora + "\"";
    auto paranfce = foundation::TParametrosBO::getInstancia(&conexao)->getParanfce(empresa);
    // The engine's builder checks what SEFAZ would refuse, dates the event
    // in Ceará's offset and writes the file without empty namespaces.
    emission::TConfigECF config;
    config.CodEmpresa = empresa;
    config.VersaoCancXML = paranfce ? paranfce->Versaolayout : "";
    config.TipoAmbiente = paranfce ? paranfce->Tipoambiente : "";
    emission::TRegistroCancelFatur registro;
    registro.SetCodEmpresa(empresa);
    registro.SetChaveAcesso(chave);
    registro.SetDataHoraEvento(*quando);
    registro.SetCOrgao(cOrgao);
    registro.SetJustificativa(justificativa);
    registro.SetSeqEvento("1");
    registro.SetProtocolo(protocolo);
    registro.SetArquivoEnvio(arquivo);
    auto filial = FilialDaSessao();
    return emission::XmlLeiauteTEvento(conexao, registro, config, "CE", filial ? filial->Cgc : "");
}

void TGerarXMLMFE::TratarRetornoAssinatura(const std::string& saida, const std::string& arquivo,
                                           foundation::SqlConnection& conexao) {
    emission::TratarRetornoA3(conexao, EmpresaDaSessao(), arquivo, saida);
}

std::string TGerarXMLMFE::CancelarNFCeIntegrador(const std::string& justificativa, const std::string& numero,
                                                 const std::string& serie, int sessao, int cUF,
                                                 foundation::SqlConnection* conexao) {
    TipoResposta = 0;
    NumeroSessao = sessao;
    // Nothing is built or signed for an exchange that would send nothing.
    if (Ambiente != 1 && Ambiente != 2) return kAmbienteNaoInformado;
    if (!conexao) throw foundation::Erro("Sem conexão com o banco de dados para cancelar a NFC-e.");

    auto nota = BuscarComplnfce(numero, serie, conexao);
    const std::string chave = nota ? foundation::Trim(nota->Chaveacesso) : "";
    const std::string protocolo = nota ? foundation::Trim(nota->Protocolo) : "";
    // SEFAZ refuses an event dated before the note's authorisation (579):
    // the event is dated now, never before the protocol.
    const foundation::DateTime agora = foundation::Clock::Now();
    foundation::DateTime evento = agora;
    if (nota && !nota->Datahoraprotocolo.IsNull() && evento < nota->Datahoraprotocolo)
        evento = nota->Datahoraprotocolo.AddSeconds(1);

    auto paranfce = foundation::TParametrosBO::getInstancia(conexao)->getParanfce(EmpresaDaSessao());
    const std::string pasta = emission::PastaArquivosAssinador(paranfce ? paranfce->Diretorioxml : "");
    const std::string instante = foundation::FormatDateTime("ddmmyyhhnnss", agora);
    const std::string arquivoEvento = pasta + "Canc" + instante + ".xml";
    const std::string arquivoAssinado = pasta + "CancAssinada" + instante + ".xml";
    const std::string arquivoRetorno = pasta + "RetCancela" + instante + ".xml";

    const std::string falha =
        MontarEnvEvento(arquivoEvento, chave, foundation::FormatDateTime("yyyymmddhhnnss", evento),
                        std::to_string(cUF), justificativa, protocolo, *conexao);
    if (!falha.empty()) return falha;

    std::string saida, erros;
    emission::RedirectedExecute(emission::ComandoAssina("infEvento", arquivoEvento, arquivoAssinado), saida, erros,
                                "", "N", paranfce && paranfce->Utilizacertificadoa3 == "S", 3600000);
    TratarRetornoAssinatura(saida, arquivoRetorno, *conexao);
    // An event the signer did not sign is not sent: its own report says why.
    std::error_code erro;
    if (!std::filesystem::exists(arquivoAssinado, erro)) {
        std::string relatorio = emission::AvaliarRetornoExec(arquivoRetorno);
        if (!relatorio.empty() && relatorio.front() == '-') relatorio.erase(0, 1);
        return relatorio.empty() ? "O evento de cancelamento não foi assinado: " + arquivoAssinado : relatorio;
    }

    const std::string dados = CarregarEnvelopeBase64(arquivoAssinado);
    if (dados.empty()) return kDocumentoVazio;
    auto c = MontarComandoNFCe("RecepcaoEvento", sessao, cUF, dados, numero, serie, true, conexao);
    if (!c) return kAmbienteNaoInformado;
    return EnviarComandoIntegrador(*c, true);
}

std::string TGerarXMLMFE::FormatarDataHoraSefaz(const std::string& texto) {
    using foundation::Copy;
    return Copy(texto, 9, 2) + "/" + Copy(texto, 6, 2) + "/" + Copy(texto, 1, 4) + " " + Copy(texto, 12, 2) + ":" +
           Copy(texto, 15, 2) + ":" + Copy(texto, 18, 2);
}

std::string TGerarXMLMFE::MontarNfeProc(const std::string& nfeAssinada, const emission::TXMLTRetEnviNFe& retorno,
                                        const std::string& portalFiscal, const std::string& versao) {
    const emission::TXMLInfProt inf = retorno.protNFe().infProt();
    const std::string atributos = " xmlns=\"" + Escapar(portalFiscal) + "\" versao=\"" + Escapar(versao) + "\"";
    auto elemento = [](const char* nome, const std::string& valor) {
        return std::string("<") + nome + ">" + Escapar(valor) + "</" + nome + ">";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><nfeProc" + atributos + ">" + nfeAssinada + "<protNFe" +
           atributos + "><infProt>" + elemento("tpAmb", inf.tpAmb()) +
           elemento("verAplic", inf.verAplic().empty() ? "SEF" : inf.verAplic()) + elemento("chNFe", inf.chNFe()) +
           elemento("dhRecbto", inf.dhRecbto()) + elemento("nProt", inf.nProt()) + elemento("digVal", inf.digVal()) +
           elemento("cStat", inf.cStat()) + elemento("xMotivo", inf.xMotivo()) + "</infProt></protNFe></nfeProc>";
}

std::string TGerarXMLMFE::ProcessarRetornoSefaz(const std::string& respostaSefaz, const std::string& numero,
                                                const std::string& serie, foundation::SqlConnection* conexao) {
    namespace soap12 = bindings::integrador::soap12;
    std::string corpo = soap12::LoadEnvelopeSoap(respostaSefaz).Body().XML();
    RemoverPrimeira(corpo, std::string("<soap:Body xmlns:soap=\"") + soap12::kNamespaceSoap12 +
                               "\"><nfeAutorizacaoLoteResult xmlns=\"" + kNamespaceAutorizacao + "\">");
    RemoverPrimeira(corpo, "</nfeAutorizacaoLoteResult></soap:Body>");
    const emission::TXMLTRetEnviNFe retorno = emission::LoadretEnviNFeTexto(corpo);
    if (retorno.cStat() == "105") return "EmProcessamento";
    if (!conexao) throw foundation::Erro("Sem conexão com o banco de dados para gravar o retorno da SEFAZ.");

    const std::string empresa = EmpresaDaSessao();
    foundation::TComplnfceDao dao(*conexao);
    std::unique_ptr<foundation::TComplnfce> nota = BuscarComplnfce(numero, serie, conexao);
    // Only a whole authorisation of this note is success: any other answer
    // says what was wrong, and only SEFAZ's own decision on this note's key
    // changes its status.
    if (!nota)
        return "A nota " + numero + " série " + serie + " não foi encontrada (COMPLNFCE) para gravar o retorno da SEFAZ.";
    auto motivo = [](const std::string& quem, const std::string& cStat, const std::string& xMotivo) {
        if (!foundation::Trim(xMotivo).empty()) return xMotivo;
        return "A SEFAZ respondeu " + quem + " com o status " + (cStat.empty() ? "vazio" : cStat) +
               " sem informar o motivo.";
    };
    if (retorno.cStat() != "104") {
        nota->Retornoautorizacaoxml = retorno.XML();
        dao.atualiza(*nota);
        return motivo("ao lote", retorno.cStat(), retorno.xMotivo());
    }
    const std::string chave = foundation::Trim(nota->Chaveacesso);
    const emission::TXMLInfProt inf = retorno.protNFe().infProt();
    if (inf.chNFe().empty() && inf.cStat().empty()) return emission::TextoSemProtocolo(chave);
    if (foundation::Trim(inf.chNFe()) != chave)
        return "O retorno da SEFAZ traz o protocolo da chave de acesso " + inf.chNFe() + ", não o da nota de chave " +
               chave + ". A nota não foi alterada.";
    // SEFAZ already holds this note (a command file the Integrador ran late,
    // a resend): no decision on it, as on the engine's road, and the answer
    // is kept. The Integrador has no consultation of its own: a note not
    // yet decided here waits (T) among the notes the monitor consults by
    // key (STATUSCONTINGENCIA "S", also for a sale sent online), and the
    // monitor's run records what SEFAZ holds, protocol and all.
    if (emission::Duplicidade(inf.cStat())) {
        nota->Retornoautorizacaoxml = retorno.XML();
        const std::string status = foundation::Trim(nota->Status);
        if (status != "A" && status != "D") {
            nota->Status = "T";
            nota->Statuscontingencia = "S";
        }
        dao.atualiza(*nota);
        return motivo("à nota", inf.cStat(), inf.xMotivo());
    }
    // The engine's rule: 100, or 150 for an authorisation granted late.
    const bool autorizada = emission::TClassGerarXmlNfe::CStatAutorizado(inf.cStat());
    const bool denegada = emission::UsoDenegado(inf.cStat());
    if (autorizada) {
        const std::string falta = emission::FaltaNaAutorizacao(chave, inf.nProt(), inf.dhRecbto());
        if (!falta.empty()) return falta;
    }
    std::string mensagem;
    if (autorizada || denegada) {
        auto paranfce = foundation::TParametrosBO::getInstancia(conexao)->getParanfce(empresa);
        nota->Status = autorizada ? "A" : "D";
        nota->Protnfeassinadaxml = MontarNfeProc(nota->Nfceassinadaxml, retorno, paranfce ? paranfce->Portalfiscal : "",
                                                 paranfce ? paranfce->Versaoprocdistxml : "");
        nota->Protocolo = inf.nProt();
        const auto protocolo = foundation::TryStrToDateTime(FormatarDataHoraSefaz(inf.dhRecbto()));
        nota->Datahoraprotocolo = protocolo ? *protocolo : foundation::DateTime();
        // the point of sale knows a denial by these words
        if (denegada)
            mensagem = foundation::Trim(inf.xMotivo()).empty()
                           ? "Uso Denegado: a SEFAZ denegou a nota (status " + inf.cStat() + ") sem informar o motivo."
                           : inf.xMotivo();
    } else {
        nota->Status = "R";
        mensagem = motivo("à nota", inf.cStat(), inf.xMotivo());
    }
    nota->Retornoautorizacaoxml = retorno.XML();
    nota->Statusproc = inf.cStat();
    nota->Datahoraemissao = foundation::Clock::Now();
    dao.atualiza(*nota);
    return mensagem;
}

}  // namespace devices::sat_mfe
