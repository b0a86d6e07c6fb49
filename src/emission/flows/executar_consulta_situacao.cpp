#include "emission/flows/executar_consulta_situacao.h"

#include <exception>
#include <filesystem>

#include "emission/control/consumo_indevido_bo.h"
#include "emission/documents/mensagemnfe_dao.h"
#include "emission/documents/ret_cons_sit_nfe.h"
#include "emission/documents/textos_sefaz.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/executar_assinador.h"
#include "emission/signer/ini_assinador.h"
#include "emission/signer/trata_retorno_certificado_a3.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/date_format.h"
#include "foundation/util/funcoes_banco.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

constexpr const char* kArquivoNaoRetornado = "Arquivo da consulta não foi retornado.";

std::string Formatar(const char* modelo, const std::string& valor) {
    return foundation::StringReplace(modelo, "%s", valor, false);
}

// The signer's start failure is what the caller must hear: a count that
// cannot be taken back stays (one too many only delays a consultation).
void DesfazerConsulta(TConsumoIndevidoBO& controle, const foundation::TIdentidadeNota& nota) {
    try {
        controle.desfazerConsulta(nota);
    } catch (const std::exception&) {
    }
}

}  // namespace

bool LerArquivoConsulta(foundation::SqlConnection& conexao, const std::string& arquivo,
                        RetornoConsultaSituacao& retorno) {
    if (!AguardarArquivoRetorno(arquivo, true)) {
        retorno.mensagem = kArquivoNaoRetornado;
        return false;
    }
    try {
        const TXMLTRetConsSitNFe resposta = LoadretConsSitNFe(arquivo);
        retorno.cStat = resposta.cStat();
        const auto infProt = resposta.protNFe().infProt();
        retorno.protocolo = infProt.nProt();
        const std::string dhRecbto = infProt.dhRecbto();
        if (!dhRecbto.empty()) {
            try {
                retorno.dataHoraRecebimento =
                    foundation::FormatDateTime("dd/mm/yyyy hh:nn:ss", TClassGerarXmlNfe::ConverterDataHoraXML(dhRecbto));
            } catch (const std::exception&) {
                retorno.dataHoraRecebimento.clear();
            }
        }
        retorno.mensagem =
            TMensagemnfeDao(conexao).detalharRejeicao(retorno.cStat, resposta.xMotivo(), false, "", "", "");
    } catch (const std::exception&) {
        retorno = {};
        retorno.mensagem = Formatar(kArquivoRetornoNaoEncontrado, "da consulta " + arquivo);
        return false;
    }
    return true;
}

std::string ExecutarConsultaSituacao(foundation::SqlConnection& conexao, const std::string& chave,
                                     RetornoConsultaSituacao& retorno, const std::string& codEmpresa,
                                     bool contingenciaVirtual, const TConfigECF& config) {
    retorno = {};
    // The note the key names; the consultation count finds its complement
    // row whichever form the ERP stored the number in.
    const auto nota = foundation::TIdentidadeNota::DaChave(codEmpresa, chave);
    auto controle = TConsumoIndevidoBO::getInstancia(&conexao);
    foundation::DateTime inicioJanela;
    if (nota && controle->quantidadeConsultas(*nota, inicioJanela) >= 5) {
        return "A consulta para validar se esta nota já se encontra no banco de dados da SEFAZ ficará "
               "temporariamente paralisada até " +
               foundation::DateTimeToStr(inicioJanela.AddHours(1)) + " pois foi identificado um número " +
               "excessivo de consultas desta nota em um período de 1 hora. A " +
               "realização de várias consultas repetidas pode causar o bloqueio " +
               "temporário na SEFAZ que acabaria afetando as consultas para todas " +
               "as notas. Por favor, aguarde este prazo para realização de novas " + "consultas para esta nota.";
    }

    foundation::SqlQuery query(conexao,
                               "Select DiretorioXML, TipoAmbiente, VersaoCabecXML, UFWS, VersaoConsSitXML, "
                               "UtilizaCertificadoA3,VersaoLayout, Contingencia From ParaNFCE Where CodEmpresa = "
                               ":PCodEmpresa");
    query.ParamByName("PCodEmpresa").SetString(codEmpresa);
    query.Open();
    const auto campo = [&](const char* nome) { return query.Eof() ? std::string() : query.FieldByName(nome).AsString(); };
    const std::string pasta = campo("DiretorioXML");
    const std::string tipoAmbiente = campo("TipoAmbiente");
    const std::string uf = campo("UFWS");
    const std::string versaoConsSit = campo("VersaoConsSitXML");
    const std::string versaoLayout = campo("VersaoLayout");
    const bool a3 = campo("UtilizaCertificadoA3") == "S";
    query.Close();

    const foundation::DateTime momento = foundation::Clock::Now();
    const std::string requisicao = ArquivoConsulta(pasta, momento);
    std::string resultado;
    try {
        MontarConsSitNFe(requisicao, chave, tipoAmbiente, versaoConsSit);

        const std::string ufServico =
            contingenciaVirtual ? foundation::SiglaContingenciaVirtualFilial(codEmpresa, conexao) : uf;
        const std::string url = BuscarURLWebService(query, ufServico, "6", tipoAmbiente, versaoLayout);
        const std::string resposta = ArquivoRetConsulta(pasta, chave);
        const std::string cUF =
            std::to_string(TClassGerarXmlNfe::CodigoIBGEUF(TClassGerarXmlNfe::EstadoFilial(conexao, codEmpresa)));
        GravarIniAssinador(query, "", config, codEmpresa);
        // Counted before the program runs: once it runs the consultation
        // may reach SEFAZ, and it counts even when this program is ended or
        // fails while it waits. A program that could not be started (nor
        // one not started because this program is ending) asked nothing, so
        // its count is taken back.
        const bool contar = nota && foundation::Copy(chave, 35, 1) == "9";
        if (contar) controle->registrarConsulta(*nota);
        try {
            PExecutarWs(ComandoConsultaNota(url, cUF, versaoConsSit, pasta, momento, chave), resposta, a3, false);
        } catch (const EAssinadorNaoIniciado&) {
            if (contar) DesfazerConsulta(controle, *nota);
            throw;
        }

        TTrataRetornoCertificadoA3 interpretador(conexao, ArquivoSaidaAssinador(resposta), codEmpresa);
        resultado = interpretador.TratarRetorno();
        if (resultado.empty()) {
            if (LerArquivoConsulta(conexao, resposta, retorno)) {
                resultado = "Concluído.";
            } else if (retorno.mensagem == kArquivoNaoRetornado) {
                const std::string avaliacao = AvaliarRetornoExec(resposta);
                resultado = !avaliacao.empty() && avaliacao.front() == '-'
                                ? avaliacao.substr(1)
                                : Formatar(kArquivoRetornoNaoEncontrado, resposta);
            } else {
                // An answer that cannot be read is no answer.
                resultado = retorno.mensagem;
            }
        }
    } catch (...) {
        std::error_code erro;
        std::filesystem::remove(requisicao, erro);
        throw;
    }
    std::error_code erro;
    std::filesystem::remove(requisicao, erro);
    return resultado;
}

}  // namespace emission
