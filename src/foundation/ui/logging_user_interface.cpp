/*
 * Answers the user-interface calls without a screen: each one becomes a log line and returns at
 * once with a fixed, affirmative answer. The methods put a title before the text and pass it to
 * RegistrarMensagem, which chooses the log level from the kind.
 */
#include "foundation/ui/logging_user_interface.h"

#include <string>

#include "foundation/logging/logs.h"

namespace foundation::ui {
namespace {

// Unattended messages go to the program's log (TLog), at the level of
// their kind.
void RegistrarMensagem(const char* remetente, TipoMensagem tipo, const std::string& linha) {
    auto& log = GetLog();
    // A confirmation has no level of its own and is logged as information.
    switch (tipo) {
        case TipoMensagem::Erro: log.Erro(remetente, linha); break;
        case TipoMensagem::Alerta: log.Alerta(remetente, linha); break;
        case TipoMensagem::Informacao:
        case TipoMensagem::Confirmacao: log.Info(remetente, linha); break;
    }
}

}  // namespace

const char* TituloMensagem(TipoMensagem tipo) {
    switch (tipo) {
        case TipoMensagem::Alerta: return "Alerta";
        case TipoMensagem::Erro: return "Erro";
        case TipoMensagem::Informacao: return "Informação";
        case TipoMensagem::Confirmacao: return "Confirmação";
    }
    // Reached only by a value outside the four kinds, so callers get a valid string and not a null
    // pointer.
    return "";
}

int LoggingUserInterface::ShowMessage(const std::string& texto, TipoMensagem tipo, BotoesMensagem botoes) {
    RegistrarMensagem("TFFormMessage", tipo, std::string(TituloMensagem(tipo)) + ": " + texto);
    // The answer follows the button set alone; an error with Yes/No buttons also answers Yes.
    return botoes == BotoesMensagem::SimNao ? mrSim : mrOk;
}

void LoggingUserInterface::ShowStandardMessage(const std::string& texto, TipoMensagem tipo) {
    RegistrarMensagem("TMessageUtil", tipo, std::string(TituloMensagem(tipo)) + ": " + texto);
}

bool LoggingUserInterface::Confirm(const std::string& texto) {
    RegistrarMensagem("TMessageUtil", TipoMensagem::Confirmacao,
                      std::string(TituloMensagem(TipoMensagem::Confirmacao)) + ": " + texto);
    return true;
}

void LoggingUserInterface::Notify(const std::string& titulo, const std::string& texto) {
    // The title comes from the caller here, not from the kind.
    RegistrarMensagem(nullptr, TipoMensagem::Informacao, titulo + ": " + texto);
}

}  // namespace foundation::ui
