#include "devices/nfce/enviar_nfce_motor.h"

#include <thread>

#include "devices/base/contexto_pdv.h"
#include "emission/cancel/cancelar_nfce.h"
#include "emission/control/consumo_indevido_bo.h"
#include "emission/flows/consultar_nfce.h"
#include "emission/flows/contingencia_offline.h"
#include "emission/signer/executar_assinador.h"
#include "emission/flows/transmitir_xml.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/database/conexao.h"
#include "foundation/database/sql_connection.h"
#include "foundation/parameters/para_div.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"

namespace devices {

namespace {

// The point of sale's note, of the session's branch.
foundation::TIdentidadeNota NotaDaSessao(const std::string& numero, const std::string& serie) {
    return foundation::TIdentidadeNota(foundation::TSessao::getInstancia().getFilialLogada()->Codempresa, numero, serie);
}

}  // namespace

MotorEnviarNFCE MotorEnviarNFCE::Padrao() {
    MotorEnviarNFCE m;
    m.GerarXML = [](foundation::SqlConnection& conexao, const std::string& numero, const std::string& serie,
                    emission::TConfigECF& config, emission::NotasLote& notas, std::string& erro) {
        emission::TClassGerarXmlNFCe::GerarXMLNFe(conexao, numero, serie, config, notas.numeros, notas.series,
                                                  notas.chaves, false, false, erro);
    };
    m.Transmitir = [](foundation::SqlConnection& conexao, const std::string& codEmpresa,
                      const emission::NotasLote& notas, const emission::TConfigECF& config) {
        return emission::FTransmitirXML(conexao, codEmpresa, notas, config);
    };
    m.ConsultarSituacao = [](foundation::SqlConnection& conexao, const std::string& chave,
                             emission::RetornoConsultaSituacao& retorno, const std::string& codEmpresa,
                             const emission::TConfigECF& config) {
        return emission::ConsultarSituacao(conexao, chave, retorno, codEmpresa, false, config);
    };
    m.ProcessarRetornoConsulta = [](foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                    const std::string& numero, const std::string& serie, const std::string& chave) {
        emission::ProcessarRetornoConsulta(conexao, emission::NotaConsultada{codEmpresa, numero, serie, chave});
    };
    m.HabilitarContingencia = [](foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                 const emission::NotasLote& notas, const emission::TConfigECF& config) {
        std::string resultado;
        emission::HabilitarContingencia(conexao, codEmpresa, resultado, config, notas.numeros, notas.series);
        return resultado;
    };
    m.Cancelar = [](foundation::SqlConnection& conexao, const std::string& codEmpresa, const std::string& numero,
                    const std::string& serie, const std::string& justificativa, const emission::TConfigECF& config) {
        return emission::CancelarNFCe(conexao, codEmpresa, config, justificativa, serie, numero);
    };
    m.FinalizarAssinador = [] { emission::FinalizarAssinador(); };
    m.EmissaoBloqueada = [](foundation::SqlConnection& conexao, foundation::DateTime& fim) {
        return emission::TConsumoIndevidoBO::getInstancia(&conexao)->emissaoBloqueadaSefaz(&fim);
    };
    m.ExcessoRejeicoes = [](foundation::SqlConnection& conexao, const std::string& numero, const std::string& serie) {
        return emission::TConsumoIndevidoBO::getInstancia(&conexao)->excessoRejeicoes(NotaDaSessao(numero, serie));
    };
    m.LimparRejeicoes = [](foundation::SqlConnection& conexao, const std::string& numero, const std::string& serie) {
        emission::TConsumoIndevidoBO::getInstancia(&conexao)->limparRejeicoes(NotaDaSessao(numero, serie));
    };
    // The workers' database is the one of the point-of-sale configuration
    // (CriarConexaoThread reads it from the registered ConfigPDV).
    m.CriarConexao = [](const std::string& nome) { return foundation::CriarConexaoThread(nome); };
    m.Conectada = [](foundation::SqlConnection& conexao) { return conexao.Connected(); };
    m.Aguardar = [] { std::this_thread::sleep_for(std::chrono::seconds(1)); };
    m.ParametroInteiro = [](foundation::SqlConnection& conexao, const std::string& chave) {
        return foundation::TParametrosBO::getInstancia(&conexao)->getParaDiv(chave)->CampoInteger;
    };
    return m;
}

}  // namespace devices
