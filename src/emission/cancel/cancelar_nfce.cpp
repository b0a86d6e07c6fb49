#include "emission/cancel/cancelar_nfce.h"

#include <exception>
#include <filesystem>
#include <fstream>

#include "emission/cancel/evento_cancelamento.h"
#include "emission/cancel/gravar_retorno_cancelamento.h"
#include "emission/cancel/validacoes_evento.h"
#include "emission/documents/textos_sefaz.h"
#include "emission/documents/trata_msg_erro_ws.h"
#include "emission/documents/validar_xml.h"
#include "emission/flows/executar_consulta_situacao.h"
#include "emission/flows/reconciliar_cancelamento.h"
#include "emission/publish/thread_transmissao_nfe_ws.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/executar_assinador.h"
#include "emission/signer/ini_assinador.h"
#include "emission/signer/trata_retorno_certificado_a3.h"
#include "emission/xml/data_hora_utc.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/complnfce_dao.h"
#include "foundation/logging/logs.h"
#include "foundation/util/date_format.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

namespace fs = std::filesystem;

constexpr const char* kClasse = "TClassGerarXmlNFCe";

// The template with its one "%s" replaced.
std::string Formatar(const std::string& modelo, const std::string& valor) {
    return foundation::StringReplace(modelo, "%s", valor, false);
}

void Log(const std::string& modelo, const std::string& valor) {
    foundation::GetLog().Info(kClasse, Formatar(modelo, valor));
}

bool SoDigitos(const std::string& texto) {
    return !texto.empty() && texto.find_first_not_of("0123456789") == std::string::npos;
}

// The columns of the company's ParaNFCe row that the cancellation needs, as
// they stand now, over a copy of the settings record.
TConfigECF ConfiguracaoAtual(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                             const TConfigECF& config) {
    TConfigECF atual = config;
    foundation::SqlQuery query(conexao,
                               "Select DiretorioXML, TipoAmbiente, DiretorioXSD, UFWS, VersaoCabecXML, "
                               "VersaoDadosCabecXML, VersaoCancXML From ParaNFCE Where CodEmpresa = :PCodEmpresa");
    query.ParamByName("PCodEmpresa").SetString(codEmpresa);
    query.Open();
    if (!query.Eof()) {
        atual.DiretorioXML = query.FieldByName("DiretorioXML").AsString();
        atual.TipoAmbiente = query.FieldByName("TipoAmbiente").AsString();
        atual.DiretorioXSD = query.FieldByName("DiretorioXSD").AsString();
        atual.UFWS = query.FieldByName("UFWS").AsString();
        atual.VersaoCabecXML = query.FieldByName("VersaoCabecXML").AsString();
        atual.VersaoDadosCabecXML = query.FieldByName("VersaoDadosCabecXML").AsString();
        atual.VersaoCancXML = query.FieldByName("VersaoCancXML").AsString();
    }
    atual.CodEmpresa = codEmpresa;
    return atual;
}

void IniciarPublicacao(const std::string& codEmpresa) {
    GetThreadTransmissaoNFeWSZyn().iniciar(codEmpresa, foundation::FormatDateTime("dd/mm/yy", foundation::Clock::Today()),
                                           0);
}

}  // namespace

std::string CancelarNFCe(foundation::SqlConnection& conexao, const std::string& codEmpresa, const TConfigECF& config,
                         const std::string& justificativa, const std::string& serie, const std::string& numero) {
    const TConfigECF atual = ConfiguracaoAtual(conexao, codEmpresa, config);
    const std::string uf = TClassGerarXmlNfe::EstadoFilial(conexao, codEmpresa);

    const std::string empresa = foundation::Trim(codEmpresa);
    const std::string numeroNota = foundation::Trim(numero);
    const std::string seriePedida = foundation::Trim(serie);
    // Nothing is sent for a number that names no note.
    if (!foundation::TIdentidadeNota::Valida(empresa, numeroNota, seriePedida))
        return "Erro ao selecionar a Nota Fiscal.\rA série da nota fiscal deverá ser \"U\".";
    const foundation::TIdentidadeNota nota(empresa, numeroNota, seriePedida);

    foundation::SqlQuery query(conexao,
                               "Select ChaveAcesso, Protocolo From ComplNFCE Where CodEmpresa = :PCodEmpresa And "
                               "NumNFCe = :PNumNf And Serie = :PSerie");
    nota.Vincular(query, "PCodEmpresa", "PNumNf", "PSerie");
    query.Open();
    const std::string chave = query.Eof() ? std::string() : foundation::Trim(query.FieldByName("ChaveAcesso").AsString());
    const std::string protocolo = query.Eof() ? std::string() : foundation::Trim(query.FieldByName("Protocolo").AsString());
    query.Close();
    // Without the key or the authorisation there is nothing SEFAZ could cancel.
    if (chave.empty() || protocolo.empty()) {
        return "Chave de acesso ou número do protocolo não encontrado. Chave de acesso: " + chave +
               ", número do protocolo: " + protocolo + ".";
    }

    // The event cannot precede the authorisation.
    foundation::DateTime momento = foundation::Clock::Now();
    foundation::DateTime evento = momento;
    if (auto registroNota = foundation::TComplnfceDao(conexao).buscaPorChave(nota)) {
        if (!registroNota->Datahoraprotocolo.IsNull() && evento < registroNota->Datahoraprotocolo)
            evento = registroNota->Datahoraprotocolo.AddSeconds(1);
    }
    const std::string instante = foundation::FormatDateTime("ddmmyyhhnnss", momento);
    const std::string pasta = PastaArquivosAssinador(atual.DiretorioXML);

    TRegistroCancelFatur registro;
    registro.SetCodEmpresa(empresa);
    registro.SetNumNFCe(numeroNota);
    registro.SetSerie(seriePedida);
    registro.SetChaveAcesso(chave);
    registro.SetDataHoraEvento(evento);
    registro.SetJustificativa(justificativa);
    registro.SetSeqEvento("1");
    registro.SetProtocolo(protocolo);
    registro.SetArquivoEnvio(pasta + "CancAssinada" + instante + ".xml");
    registro.SetArquivoRetorno(pasta + "RetCancela" + instante + ".xml");
    registro.SetCOrgao(std::to_string(TClassGerarXmlNfe::CodigoIBGEUF(uf)));

    // A note SEFAZ already holds as cancelled is recorded from its answer
    // and not sent again.
    RetornoConsultaSituacao consulta;
    ExecutarConsultaSituacao(conexao, chave, consulta, empresa, false, atual);
    Log("Cancelamento Status cStat:%s", consulta.cStat);
    if (consulta.cStat == "135" || consulta.cStat == "101") {
        Log("Cancelamento Status 101 cStat:%s", consulta.cStat);
        if (ReconciliarCancelamento(conexao, nota.ComChave(chave))) IniciarPublicacao(empresa);
        return {};
    }

    std::string resultado = GerarEventoCancelamento(conexao, empresa, registro, atual, justificativa, seriePedida,
                                                    numeroNota);
    Log("Cancelamento Processar Canc NF :%s", resultado);
    if (!resultado.empty()) return resultado;

    if (!AguardarArquivoRetorno(registro.GetArquivoRetorno(), false))
        return "Foi aguardado 3 minutos, mas sem retorno do arquivo de cancelamento pela Sefaz, tente novamente "
               "dentro de alguns minutos.";

    try {
        resultado = TratarRetornoEvento(conexao, registro.GetArquivoRetorno(), registro.GetChaveAcesso());
    } catch (const std::exception& e) {
        resultado = e.what();
    }
    Log("Cancelamento FRetornoCancelamento :%s", resultado);
    if (!resultado.empty()) return resultado;

    Log("Irá GravarComplNfce Nota: %s", numeroNota);
    GravarRetornoCancelamento(conexao, nota, "1.00", registro.GetArquivoEnvio(), registro.GetArquivoRetorno(),
                              justificativa);
    IniciarPublicacao(empresa);
    return {};
}

std::string GerarEventoCancelamento(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                    TRegistroCancelFatur& registro, const TConfigECF& config,
                                    const std::string& /*justificativa*/, const std::string& /*serie*/,
                                    const std::string& numero) {
    foundation::GetLog().Info(kClasse, "GerarXMLNFe RetornoFAssinaNFCe Nota:" + numero + " Retorno:");
    foundation::SqlQuery query(conexao, "Select Estado, CGC From Filiais Where CodEmpresa = :PCodEmpresa");
    query.ParamByName("PCodEmpresa").SetString(codEmpresa);
    query.Open();
    const std::string uf = query.Eof() ? std::string() : query.FieldByName("Estado").AsString();
    const std::string cnpj = query.Eof() ? std::string() : query.FieldByName("CGC").AsString();
    query.Close();

    std::string resultado = XmlLeiauteTEvento(conexao, registro, config, uf, cnpj);
    if (resultado.empty()) resultado = AssinarXML(conexao, config, registro);
    if (resultado.empty())
        resultado = FValidarXML(conexao, "PCN", codEmpresa, fs::path(registro.GetArquivoEnvio()).filename().string(),
                                config.GerarLog);
    if (resultado.empty()) resultado = TransimitirXMLManifDest(conexao, config, registro);
    return resultado;
}

std::string XmlLeiauteTEvento(foundation::SqlConnection& conexao, TRegistroCancelFatur& registro,
                              const TConfigECF& config, const std::string& uf, const std::string& cnpj) {
    for (const std::string& mensagem :
         {ValidarCOrgao(registro.GetCOrgao()), ValidarTpAmb(config.TipoAmbiente), ValidarChave(registro.GetChaveAcesso()),
          ValidarSeqEvento(registro.GetSeqEvento()), ValidarJustificativa(registro.GetJustificativa()),
          VerificarAssinador()}) {
        if (!mensagem.empty()) return mensagem;
    }
    Log("Gerar XmlLeiauteTEvento cancelamento Nota:%s", registro.GetNumNFCe());
    try {
        if (config.VersaoCancXML.empty() || config.TipoAmbiente.empty())
            throw foundation::Erro("Deverá ser informado os parâmetros de versão e tipo de ambiente da NF-e.");
        const std::string lote = TClassGerarXmlNfe::ProximoLote(conexao);
        if (!SoDigitos(lote)) throw foundation::Erro(lote);
        const std::string dhEvento = FormatarDataHoraUTC(uf, conexao, registro.GetDataHoraEvento());
        const std::string texto = MontarEnvEventoCancelamento(registro, lote, config.TipoAmbiente, cnpj, dhEvento);

        const std::string& arquivo = registro.GetArquivoEnvio();
        Log("Salvando xml:%s", arquivo);
        std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
        saida << texto;
        saida.close();
        if (!saida) throw foundation::Erro("Não foi possível gravar o arquivo \"" + arquivo + "\".");
        Log("Xml salvo:%s", arquivo);
        TClassGerarXmlNfe::RemoverXmlnsVazio(arquivo);
        Log("Fim XmlLeiauteTEvento Nota:%s", registro.GetNumNFCe());
    } catch (const std::exception& e) {
        return Formatar("Erro ao gerar xml. Motivo: %s", e.what());
    }
    return {};
}

std::string AssinarXML(foundation::SqlConnection& conexao, const TConfigECF& config, TRegistroCancelFatur& registro) {
    const std::string& arquivo = registro.GetArquivoEnvio();
    Log("Entrando AssinarXML :%s", arquivo);
    std::string resultado;
    try {
        std::error_code erro;
        if (!fs::exists(arquivo, erro)) {
            resultado = "Arquivo Xml não encontrado encontrado para ser assinado: " + arquivo;
        } else {
            std::string saida;
            std::string erros;
            RedirectedExecute(ComandoAssinaEvento(arquivo), saida, erros, "", "N", config.UtilizaCertificadoA3,
                              ObterTempoAssinador().tempoLimiteExecucaoMs);
            TratarRetornoA3(conexao, registro.GetCodEmpresa(), arquivo, saida);
            std::string relatorio = AvaliarRetornoExec(arquivo);
            if (!relatorio.empty() && relatorio.front() == '-') relatorio.erase(0, 1);
            resultado = TTraraMsgErroWS::MensagemErroComunicacao(3, relatorio);
        }
    } catch (const std::exception& e) {
        resultado = Formatar("Erro AssinarXML :%s", e.what());
    }
    Log("Saindo AssinarXML :%s", resultado);
    return resultado;
}

std::string TransimitirXMLManifDest(foundation::SqlConnection& conexao, const TConfigECF& config,
                                    TRegistroCancelFatur& registro) {
    Log("Entrando TransimitirXMLManifDest :%s", registro.GetArquivoEnvio());
    std::string resultado;
    try {
        foundation::SqlQuery query(conexao);
        const std::string url = BuscarURLWebService(query, config.UFWS, "4", config.TipoAmbiente, config.VersaoCancXML);
        if (url.empty()) {
            resultado = "A URL de cancelamento da NF-e não foi cadastrada.";
        } else {
            resultado = ExecutarEAguardarRetorno(
                ComandoCartaCorrecao(url, registro.GetCOrgao(), config.VersaoCancXML, registro.GetArquivoEnvio(),
                                     registro.GetArquivoRetorno()),
                registro.GetArquivoRetorno(), true, false,
                [](const std::string& arquivo) { return AguardarArquivoRetorno(arquivo, false); });
        }
        Log("Saindo   TransimitirXMLManifDest :%s", resultado);
    } catch (const std::exception& e) {
        resultado = e.what();
        foundation::GetLog().Erro(kClasse, Formatar("Erro TransimitirXMLManifDest :%s", resultado));
    }
    return TTraraMsgErroWS::MensagemErroComunicacao(3, resultado);
}

}  // namespace emission
