#include "foundation/ui/logging_user_interface.h"

#include <cstdio>
#include <string>

namespace foundation::ui {
namespace {

// Where unattended messages go.
void RegistrarMensagem(const std::string& linha) {
    std::fprintf(stderr, "%s\n", linha.c_str());
    std::fflush(stderr);
}

}  // namespace

const char* TituloMensagem(TipoMensagem tipo) {
    switch (tipo) {
        case TipoMensagem::Alerta: return "Alerta";
        case TipoMensagem::Erro: return "Erro";
        case TipoMensagem::Informacao: return "Informação";
        case TipoMensagem::Confirmacao: return "Confirmação";
    }
    return "";
}

int LoggingUserInterface::ShowMessage(const std::string& texto, TipoMensagem tipo, BotoesMensagem botoes) {
    RegistrarMensagem(std::string(TituloMensagem(tipo)) + ": " + texto);
    return botoes == BotoesMensagem::SimNao ? mrSim : mrOk;
}

void LoggingUserInterface::ShowStandardMessage(const std::string& texto, TipoMensagem tipo) {
    RegistrarMensagem(std::string(TituloMensagem(tipo)) + ": " + texto);
}

bool LoggingUserInterface::Confirm(const std::string& texto) {
    RegistrarMensagem(std::string(TituloMensagem(TipoMensagem::Confirmacao)) + ": " + texto);
    return true;
}

void LoggingUserInterface::Notify(const std::string& titulo, const std::string& texto) {
    RegistrarMensagem(titulo + ": " + texto);
}

}  // namespace foundation::ui
