/*
 * Stands in for a real user interface by storing each call as a Chamada and answering at once,
 * without opening a window. Message boxes and confirmations draw on separate queues, each used
 * first in, first out. One mutex guards the record, the queues and the responder, so calls may
 * come from several threads.
 */
#include "foundation/ui/recording_user_interface.h"

namespace foundation::ui {

// Takes the mutex itself, and it is not recursive: call this before locking, as Confirm does.
void RecordingUserInterface::Registrar(Chamada c) {
    std::lock_guard lock(mutex_);
    chamadas_.push_back(std::move(c));
}

int RecordingUserInterface::ShowMessage(const std::string& texto, TipoMensagem tipo, BotoesMensagem botoes) {
    Chamada c{Tipo::Mensagem, texto, {}, tipo, botoes};
    Registrar(c);
    std::function<int(const Chamada&)> respondente;
    {
        std::lock_guard lock(mutex_);
        if (!respostas_.empty()) {
            // A queued answer wins over the responder and is used once. After Responder(mrNao), a
            // first Yes/No box returns 7 and a second, with no responder set, returns 6.
            int r = respostas_.front();
            respostas_.pop_front();
            return r;
        }
        // Copied under the lock and called after its release, so the responder may itself call
        // Responder or Chamadas without deadlock.
        respondente = respondente_;
    }
    if (respondente) return respondente(c);
    return botoes == BotoesMensagem::SimNao ? mrSim : mrOk;
}

void RecordingUserInterface::ShowStandardMessage(const std::string& texto, TipoMensagem tipo) {
    Registrar({Tipo::MensagemPadrao, texto, {}, tipo, BotoesMensagem::Ok});
}

bool RecordingUserInterface::Confirm(const std::string& texto) {
    Registrar({Tipo::Confirmacao, texto, {}, TipoMensagem::Confirmacao, BotoesMensagem::SimNao});
    std::lock_guard lock(mutex_);
    if (confirmacoes_.empty()) return true;
    bool r = confirmacoes_.front();
    confirmacoes_.pop_front();
    return r;
}

void RecordingUserInterface::ShowWaitText(const std::string& texto) { Registrar({Tipo::MostrarEspera, texto, {}}); }
void RecordingUserInterface::UpdateWaitText(const std::string& texto) { Registrar({Tipo::AtualizarEspera, texto, {}}); }
void RecordingUserInterface::HideWaitText() { Registrar({Tipo::OcultarEspera, {}, {}}); }

void RecordingUserInterface::Notify(const std::string& titulo, const std::string& texto) {
    // Chamada holds the text before the title, the reverse of the parameters here.
    Registrar({Tipo::Notificacao, texto, titulo});
}

void RecordingUserInterface::Responder(int resultado) {
    std::lock_guard lock(mutex_);
    respostas_.push_back(resultado);
}

void RecordingUserInterface::ResponderConfirmacao(bool sim) {
    std::lock_guard lock(mutex_);
    confirmacoes_.push_back(sim);
}

// An empty function removes the responder, and the default answers apply again.
void RecordingUserInterface::DefinirRespondente(std::function<int(const Chamada&)> respondente) {
    std::lock_guard lock(mutex_);
    respondente_ = std::move(respondente);
}

// Returns a copy, so the caller can walk it while other threads go on recording.
std::vector<RecordingUserInterface::Chamada> RecordingUserInterface::Chamadas() const {
    std::lock_guard lock(mutex_);
    return chamadas_;
}

std::vector<std::string> RecordingUserInterface::Textos(Tipo tipo) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& c : chamadas_) {
        if (c.tipo == tipo) out.push_back(c.texto);
    }
    return out;
}

// Empties the record and both queues; a responder that was set stays in place.
void RecordingUserInterface::Limpar() {
    std::lock_guard lock(mutex_);
    chamadas_.clear();
    respostas_.clear();
    confirmacoes_.clear();
}

}  // namespace foundation::ui
