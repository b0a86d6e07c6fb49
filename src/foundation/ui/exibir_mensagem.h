#pragma once
#include <string>

#include "foundation/ui/user_interface.h"

namespace foundation {

// Shows the system's message box and returns its modal result (1 OK,
// 6 Yes, 7 No, 2 when closed). While it is shown the keyboard is unblocked
// and the device wait event is released; both are restored afterwards.
// `helpCtx` is accepted and not used.
int ExibirMensagem(const std::string& msg, ui::TipoMensagem dlgType, ui::BotoesMensagem buttons, int helpCtx = 0);

// Messages with the platform's standard dialog. In an unattended run the
// registered implementation logs them and confirmations answer Yes.
class TMessageUtil {
public:
    // Shows the message, then focuses `controle` when given and able to
    // take the focus; always true.
    static bool Alerta(const std::string& texto, ui::Controle* controle = nullptr);
    static bool Erro(const std::string& texto, ui::Controle* controle = nullptr);
    static bool Informacao(const std::string& texto, ui::Controle* controle = nullptr);
    // True when the user answers Yes.
    static bool Confirmacao(const std::string& texto);
    // Asks, then focuses `controle` when it can take the focus.
    static bool ConfirmacaoComFoco(const std::string& texto, ui::Controle* controle);
};

}  // namespace foundation
