/*
 * Fills the table of operations that the transmission window and its workers call, binding each
 * entry to the real service. Building the table runs none of them: singletons, session and device
 * are looked up when an operation is called, so a later change of configuration is seen. Work on
 * the database goes through the connection the caller passes in, which lets a main thread and its
 * workers use the same table with separate connections. Services that report through an output
 * string are wrapped so that the text becomes the return value.
 */
#include "devices/nfce/enviar_nfce_motor.h"

#include <thread>

#include "devices/base/contexto_pdv.h"
#include "devices/sat_mfe/mfe.h"
#include "emission/cancel/cancelar_nfce.h"
#include "emission/control/consumo_indevido_bo.h"
#include "emission/flows/consultar_nfce.h"
#include "emission/flows/contingencia_offline.h"
#include "emission/signer/executar_assinador.h"
#include "emission/flows/transmitir_xml.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/database/conexao.h"
#include "foundation/database/sql_connection.h"
#include "foundation/erp/email_devido_nota.h"
#include "foundation/parameters/para_div.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/errors.h"

namespace devices {

namespace {

// The point of sale's note, of the session's branch.
foundation::TIdentidadeNota NotaDaSessao(const std::string& numero, const std::string& serie) {
    // A branch must be logged in before this is called, because the company code comes from the
    // session and not from the codEmpresa that other operations receive.
    return foundation::TIdentidadeNota(foundation::TSessao::getInstancia().getFilialLogada()->Codempresa, numero, serie);
}

}  // namespace

// The lambdas capture nothing from this call's stack by reference, so the table can be copied into
// a worker and used long after this function returned. A caller may overwrite single entries of
// the returned copy without touching anyone else's.
MotorEnviarNFCE MotorEnviarNFCE::Padrao() {
    MotorEnviarNFCE m;
    m.GerarXML = [](foundation::SqlConnection& conexao, const std::string& numero, const std::string& serie,
                    emission::TConfigECF& config, emission::NotasLote& notas, std::string& erro) {
        // The three lists of the batch are filled in place, and the outcome is told through erro
        // alone, since the operation returns nothing.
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
        // Two results come back: the returned text tells how the consultation itself went, while
        // retorno carries the status, message and protocol of the note.
        return emission::ConsultarSituacao(conexao, chave, retorno, codEmpresa, false, config);
    };
    m.ProcessarRetornoConsulta = [](foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                    const std::string& numero, const std::string& serie, const std::string& chave) {
        // All four fields are strings filled by position, so a swapped pair would still compile
        // and record the authorisation on the wrong note.
        emission::ProcessarRetornoConsulta(conexao, emission::NotaConsultada{codEmpresa, numero, serie, chave});
    };
    m.HabilitarContingencia = [](foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                 const emission::NotasLote& notas, const emission::TConfigECF& config) {
        std::string resultado;
        // The note is identified here by number and series; the access keys in the batch are not
        // passed on.
        emission::HabilitarContingencia(conexao, codEmpresa, resultado, config, notas.numeros, notas.series);
        return resultado;
    };
    m.Cancelar = [](foundation::SqlConnection& conexao, const std::string& codEmpresa, const std::string& numero,
                    const std::string& serie, const std::string& justificativa, const emission::TConfigECF& config) {
        // The service takes the series before the number, the reverse of this operation's own
        // order. Number "123" with series "1" must arrive as "1", "123", and the compiler cannot
        // notice a swap of two strings.
        return emission::CancelarNFCe(conexao, codEmpresa, config, justificativa, serie, numero);
    };
    // The MFE device of the point of sale, with the connection of the
    // thread that uses it (each thread its own connection).
    auto mfe = [](foundation::SqlConnection& conexao) -> std::unique_ptr<sat_mfe::TMFE> {
        // Looked up at each call. Without a device the exception replaces the result text: in a
        // worker Executar turns it into Resultado, while a direct caller has to catch it.
        const auto dispositivo = DispositivoPDV();
        if (!dispositivo || !dispositivo->MFE) throw foundation::Erro(kMFEIndisponivel);
        // The new object keeps no connection of its own but is given the address of the caller's,
        // so it must not outlive that connection.
        return std::make_unique<sat_mfe::TMFE>(dispositivo->MFE->PDV, &conexao);
    };
    m.EnviarNFCeMFE = [mfe](foundation::SqlConnection& conexao, const std::string& arquivoLote,
                            const std::string& numero, const std::string& serie, int codigoUF) {
        std::string resultado;
        // The device object is a temporary that is destroyed at the end of this statement, before
        // the caller can close the connection it points to; the answer survives in resultado.
        mfe(conexao)->EnviarNFCeMFE(arquivoLote, numero, serie, codigoUF, resultado);
        return resultado;
    };
    m.CancelarNFCeMFE = [mfe](foundation::SqlConnection& conexao, const std::string& justificativa,
                              const std::string& numero, const std::string& serie, int codigoUF) {
        std::string resultado;
        mfe(conexao)->CancelarNFCeMFE(justificativa, numero, serie, codigoUF, resultado);
        return resultado;
    };
    m.MarcarEmailDevido = [](foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota) {
        foundation::TEmailDevidoNota::Marcar(conexao, nota);
    };
    m.FinalizarAssinador = [] { emission::FinalizarAssinador(); };
    m.EmissaoBloqueada = [](foundation::SqlConnection& conexao, foundation::DateTime& fim) {
        return emission::TConsumoIndevidoBO::getInstancia(&conexao)->emissaoBloqueadaSefaz(&fim);
    };
    m.ExcessoRejeicoes = [](foundation::SqlConnection& conexao, const std::string& numero, const std::string& serie) {
        // Counting and clearing must build the same identity (session company, number, series), or
        // LimparRejeicoes would leave the counter that this check reads untouched.
        return emission::TConsumoIndevidoBO::getInstancia(&conexao)->excessoRejeicoes(NotaDaSessao(numero, serie));
    };
    m.LimparRejeicoes = [](foundation::SqlConnection& conexao, const std::string& numero, const std::string& serie) {
        emission::TConsumoIndevidoBO::getInstancia(&conexao)->limparRejeicoes(NotaDaSessao(numero, serie));
    };
    // The workers' database is the one of the point-of-sale configuration
    // (CriarConexaoThread reads it from the registered ConfigPDV).
    m.CriarConexao = [](const std::string& nome) { return foundation::CriarConexaoThread(nome); };
    m.Conectada = [](foundation::SqlConnection& conexao) { return conexao.Connected(); };
    // Blocks the calling thread for the whole second, so a countdown on the main thread has to
    // process window events between steps.
    m.Aguardar = [] { std::this_thread::sleep_for(std::chrono::seconds(1)); };
    m.ParametroInteiro = [](foundation::SqlConnection& conexao, const std::string& chave) {
        return foundation::TParametrosBO::getInstancia(&conexao)->getParaDiv(chave)->CampoInteger;
    };
    return m;
}

}  // namespace devices
