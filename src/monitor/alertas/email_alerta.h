#pragma once
#include <string>
#include <vector>

#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
}
namespace emission {
class RelogioFilial;
}

namespace monitor {

// What the alert e-mails need of the monitor's settings.
struct ConfiguracaoAlertas {
    std::string Filial;
    bool GerarAlertas = false;
    int TempoAposEmissao = 0;  // hours after emission
    std::string EmailAlerta;   // recipient
};

// A note waiting for transmission or rejected, as the deadline alert reads it.
struct NotaPrazoEnvio {
    std::string CodEmpresa;
    std::string NumNFCe;
    std::string Serie;
    foundation::DateTime DtEmissao;  // the day; null when not stored
    std::string HoraSaida;
    std::string Status;
    std::string ChaveAcesso;
    foundation::DateTime UltimaTransmissao;  // on the branch's clock; null when never sent

    // "dd/mm/yyyy hh:mm[:ss]" of the emission (the day alone without a time).
    std::string EmissaoTexto() const;
};

inline constexpr const char* kAssuntoPrazoEnvio = "Aviso de Expiração do Prazo de Envio de NFC-e em Contingência";
inline constexpr const char* kAssuntoCertificado = "Validade do certificado digital expirou.";

// The branch's waiting and rejected notes, newest first (contingency or not),
// their times on the branch's clock.
std::vector<NotaPrazoEnvio> NotasPrazoEnvio(foundation::SqlConnection& conexao, const std::string& filial,
                                            const emission::RelogioFilial& relogio);

// Whether `tempoAposEmissao` hours or more have passed from the date-time
// text to `agora` (both on the branch's wall clock, emission::RelogioFilial); false
// for a text that is not a date.
bool PrazoAlertaAtingido(const std::string& dataHora, int tempoAposEmissao, const foundation::DateTime& agora);

// Emission plus one calendar day, as "d/m/yyyy hh:nn".
std::string MontarDataExpiracao(const NotaPrazoEnvio& nota);

// The HTML lines of the deadline alert: one table row for every note whose
// delay, counted from midnight of its emission day, is reached at `agora`
// (the branch's wall clock). A note never sent shows "Não Transmitida" as
// its last attempt.
std::vector<std::string> MontarCorpoEmailAlerta(const std::vector<NotaPrazoEnvio>& notas, int tempoAposEmissao,
                                                const foundation::DateTime& agora);

// The deadline alert: sent when alerts are on and a waiting or rejected
// note of the branch reached the delay; failures are logged. True when a
// message was handed to the mail server.
bool VerificarPrazoEnvio(foundation::SqlConnection& conexao, const ConfiguracaoAlertas& config);

// The certificate alert's HTML lines: the message cut into sentences.
std::vector<std::string> MontarCorpoEmailCertificado(const std::string& mensagem);
// Sends the certificate alert when alerts are on; failures are logged.
bool EnviarEmailCertificado(const ConfiguracaoAlertas& config, const std::string& mensagem);

}  // namespace monitor
