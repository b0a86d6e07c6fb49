#pragma once
#include "foundation/ui/user_interface.h"

namespace foundation::ui {

// The implementation for runs without anybody at the screen: messages and
// notifications go to TLog (when the program started it with writing on),
// nothing waits for an answer. A message box
// answers OK, or Yes for a Yes/No question, and a confirmation answers
// Yes, as a console process does. Wait texts are not logged.
class LoggingUserInterface : public UserInterface {
public:
    int ShowMessage(const std::string& texto, TipoMensagem tipo, BotoesMensagem botoes) override;
    void ShowStandardMessage(const std::string& texto, TipoMensagem tipo) override;
    bool Confirm(const std::string& texto) override;
    void ShowWaitText(const std::string&) override {}
    void UpdateWaitText(const std::string&) override {}
    void HideWaitText() override {}
    void Notify(const std::string& titulo, const std::string& texto) override;
};

// The title of a kind of message: "Alerta", "Erro", "Informação", "Confirmação".
const char* TituloMensagem(TipoMensagem tipo);

}  // namespace foundation::ui
