#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emission/config_ecf.h"
#include "emission/flows/executar_consulta_situacao.h"
#include "emission/flows/gravar_protocolo.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
}

namespace devices {

// The failure of a Ceará note when the point of sale has no MFE device.
inline constexpr const char* kMFEIndisponivel = "Integrador MFE não disponível.";

// What the transmission window asks of the emission engine, the rejection
// counter and the process. The defaults call the real services; tests
// replace single operations (a signer that never answers, a refused
// connection, a countdown that does not take real seconds).
struct MotorEnviarNFCE {
    // Generates, signs and stores the note; fills the lists; `erro` empty on success.
    std::function<void(foundation::SqlConnection&, const std::string& numero, const std::string& serie,
                       emission::TConfigECF&, emission::NotasLote&, std::string& erro)>
        GerarXML;
    // Sends the note; "" when authorised, "CONTINGENCIA", or the failure text.
    std::function<std::string(foundation::SqlConnection&, const std::string& codEmpresa, const emission::NotasLote&,
                              const emission::TConfigECF&)>
        Transmitir;
    // The note's situation at SEFAZ; the result text ("Concluído." when the answer was read).
    std::function<std::string(foundation::SqlConnection&, const std::string& chave,
                              emission::RetornoConsultaSituacao&, const std::string& codEmpresa,
                              const emission::TConfigECF&)>
        ConsultarSituacao;
    // Records the authorisation found by the consultation.
    std::function<void(foundation::SqlConnection&, const std::string& codEmpresa, const std::string& numero,
                       const std::string& serie, const std::string& chave)>
        ProcessarRetornoConsulta;
    // Switches the note to offline contingency; the result text.
    std::function<std::string(foundation::SqlConnection&, const std::string& codEmpresa, const emission::NotasLote&,
                              const emission::TConfigECF&)>
        HabilitarContingencia;
    // Cancels an authorised note; "" when done, else the failure text.
    std::function<std::string(foundation::SqlConnection&, const std::string& codEmpresa, const std::string& numero,
                              const std::string& serie, const std::string& justificativa,
                              const emission::TConfigECF&)>
        Cancelar;
    // In Ceará notes go through the MFE Integrador: sends the batch file
    // (path, 8-digit number, series of the point of sale, state code 23),
    // and cancels (justification, number, series, state code), on the
    // connection of the calling thread. The defaults use the MFE device of
    // the point-of-sale device; without one they answer that the
    // Integrador is not available.
    std::function<std::string(foundation::SqlConnection&, const std::string& arquivoLote, const std::string& numero,
                              const std::string& serie, int codigoUF)>
        EnviarNFCeMFE;
    std::function<std::string(foundation::SqlConnection&, const std::string& justificativa, const std::string& numero,
                              const std::string& serie, int codigoUF)>
        CancelarNFCeMFE;
    // Marks in the note's row that its consumer e-mail is owed
    // (foundation::TEmailDevidoNota), on the emission's connection.
    std::function<void(foundation::SqlConnection&, const foundation::TIdentidadeNota&)> MarcarEmailDevido;
    // Ends the running signer programs.
    std::function<void()> FinalizarAssinador;
    // SEFAZ's excessive-use block: true while it holds; `fim` its end.
    std::function<bool(foundation::SqlConnection&, foundation::DateTime& fim)> EmissaoBloqueada;
    std::function<bool(foundation::SqlConnection&, const std::string& numero, const std::string& serie)>
        ExcessoRejeicoes;
    std::function<void(foundation::SqlConnection&, const std::string& numero, const std::string& serie)>
        LimparRejeicoes;
    // A new connection of a worker thread, of that name. An unconnected
    // connection means the database refused it.
    std::function<std::unique_ptr<foundation::SqlConnection>(const std::string& nome)> CriarConexao;
    // Whether a connection is usable.
    std::function<bool(foundation::SqlConnection&)> Conectada;
    // One step of the countdown (a second).
    std::function<void()> Aguardar;
    // The integer value of a PARADIV parameter, read on the given connection.
    std::function<int(foundation::SqlConnection&, const std::string& chave)> ParametroInteiro;

    // The real services.
    static MotorEnviarNFCE Padrao();
};

}  // namespace devices
