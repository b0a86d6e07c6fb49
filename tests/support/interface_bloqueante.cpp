/*
 * Records each dialog through the base class, then holds the calling thread on a condition
 * variable until another thread calls Liberar or the limit passes.
 */
#include "support/interface_bloqueante.h"

namespace testsupport {

int InterfaceBloqueante::ShowMessage(const std::string& texto, foundation::ui::TipoMensagem tipo,
                                     foundation::ui::BotoesMensagem botoes) {
    const int resposta = RecordingUserInterface::ShowMessage(texto, tipo, botoes);
    Aguardar();
    return resposta;
}

void InterfaceBloqueante::ShowStandardMessage(const std::string& texto, foundation::ui::TipoMensagem tipo) {
    RecordingUserInterface::ShowStandardMessage(texto, tipo);
    Aguardar();
}

bool InterfaceBloqueante::Confirm(const std::string& texto) {
    const bool resposta = RecordingUserInterface::Confirm(texto);
    Aguardar();
    return resposta;
}

void InterfaceBloqueante::Liberar() {
    {
        std::lock_guard lock(mutex_);
        liberado_ = true;
    }
    liberacao_.notify_all();
}

int InterfaceBloqueante::Abertos() const {
    std::lock_guard lock(mutex_);
    return abertos_;
}

void InterfaceBloqueante::Aguardar() {
    std::unique_lock lock(mutex_);
    ++abertos_;
    // The predicate covers a release made before the wait began and ignores spurious wake-ups. The
    // wait gives up the mutex, so Abertos can count meanwhile.
    liberacao_.wait_for(lock, limite_, [this] { return liberado_; });
}

}  // namespace testsupport
