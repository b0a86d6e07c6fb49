#pragma once
#include <string>

namespace monitor {

// The alert e-mails with the monitor's settings and connection.
//
// The deadline alert of the e-mail timer: skipped while the database is
// unreachable; a failure goes to the error dialog.
void VerificarPrazoEnvioMonitor();
// The certificate alert of a run refused for the certificate.
void EnviarEmailCertificadoMonitor(const std::string& mensagem);

}  // namespace monitor
