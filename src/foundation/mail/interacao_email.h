#pragma once
#include <functional>

namespace foundation::mail {

class TEnviarEmailNFCe;

// Opens the e-mail settings dialog over a sender, modally. Warnings and
// information go through the program's user interface
// (foundation/ui/user_interface.h), which has no settings dialog: the
// program registers this one (mail/qt); without it (unattended runs and
// tests) nothing is shown.
using ExibidorConfiguracaoEmail = std::function<void(TEnviarEmailNFCe&)>;

// Replaces the dialog (an empty function: none).
void DefinirExibidorConfiguracaoEmail(ExibidorConfiguracaoEmail exibidor);
ExibidorConfiguracaoEmail GetExibidorConfiguracaoEmail();

}  // namespace foundation::mail
