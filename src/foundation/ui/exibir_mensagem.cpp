/*
 * Shows messages and questions through the registered user interface. ExibirMensagem wraps its
 * dialog in a guard object that frees the keyboard and the device event, whereas the TMessageUtil
 * methods call the interface directly and then move the focus.
 */
#include "foundation/ui/exibir_mensagem.h"

#include "foundation/ui/pending_events.h"
#include "foundation/util/funcoes_pdv.h"

namespace foundation {
namespace {

// Gives the user the keyboard and the device wait event for the life of
// the object, and takes them back afterwards (also when the dialog fails).
class LiberacaoParaDialogo {
public:
    // Remembers whether the keyboard was blocked, so that one found unblocked is left that way at
    // the end.
    LiberacaoParaDialogo() : teclado_(TecladoBloqueado()) {
        if (teclado_) DesbloquearTeclado();
        evento_ = EventoEspera();
        // An event that is already free is forgotten here; otherwise the destructor would wait on
        // an event this object did not signal.
        if (evento_ && !evento_->livre) SinalizarEvento(*evento_);
        else evento_ = nullptr;
    }
    ~LiberacaoParaDialogo() {
        // Undoes the constructor in reverse order: first the event, then the keyboard.
        if (evento_) AguardarEvento(*evento_);
        if (teclado_) BloquearTeclado();
    }
    LiberacaoParaDialogo(const LiberacaoParaDialogo&) = delete;
    LiberacaoParaDialogo& operator=(const LiberacaoParaDialogo&) = delete;

private:
    bool teclado_;
    TEvento* evento_ = nullptr;
};

void Focar(ui::Controle* controle) {
    if (controle && controle->PodeReceberFoco()) controle->ReceberFoco();
}

}  // namespace

int ExibirMensagem(const std::string& msg, ui::TipoMensagem dlgType, ui::BotoesMensagem buttons, int /*helpCtx*/) {
    auto interface = ui::GetUserInterface();
    // Must come before the pending events, so that they too run with the keyboard freed; its
    // destructor runs once ShowMessage has returned or thrown.
    LiberacaoParaDialogo liberacao;
    ui::ProcessPendingEvents();
    return interface->ShowMessage(msg, dlgType, buttons);
}

bool TMessageUtil::Alerta(const std::string& texto, ui::Controle* controle) {
    ui::GetUserInterface()->ShowStandardMessage(texto, ui::TipoMensagem::Alerta);
    Focar(controle);
    return true;
}

bool TMessageUtil::Erro(const std::string& texto, ui::Controle* controle) {
    ui::GetUserInterface()->ShowStandardMessage(texto, ui::TipoMensagem::Erro);
    Focar(controle);
    return true;
}

bool TMessageUtil::Informacao(const std::string& texto, ui::Controle* controle) {
    ui::GetUserInterface()->ShowStandardMessage(texto, ui::TipoMensagem::Informacao);
    Focar(controle);
    return true;
}

bool TMessageUtil::Confirmacao(const std::string& texto) { return ui::GetUserInterface()->Confirm(texto); }

bool TMessageUtil::ConfirmacaoComFoco(const std::string& texto, ui::Controle* controle) {
    // The answer is kept first because the focus may move only after the dialog has closed.
    bool sim = Confirmacao(texto);
    Focar(controle);
    return sim;
}

}  // namespace foundation
