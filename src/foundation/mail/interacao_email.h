#pragma once
#include <memory>
#include <string>

namespace foundation::mail {

class TEnviarEmailNFCe;

// What the e-mail service shows a person: warning and information
// dialogs, and the settings dialog. The program registers the Qt
// implementation (mail/qt); without one, texts go to the log (unattended
// runs); tests register a recording one.
class InteracaoEmail {
public:
    virtual ~InteracaoEmail() = default;
    virtual void Aviso(const std::string& texto) = 0;
    virtual void Informacao(const std::string& texto) = 0;
    // Shows the settings dialog over this sender, modally.
    virtual void ExibirConfiguracao(TEnviarEmailNFCe& envio) = 0;
};

// Replaces the implementation (nullptr restores the logging one).
void DefinirInteracaoEmail(std::shared_ptr<InteracaoEmail> interacao);
std::shared_ptr<InteracaoEmail> GetInteracaoEmail();

}  // namespace foundation::mail
