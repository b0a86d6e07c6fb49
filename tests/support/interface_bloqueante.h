#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "foundation/ui/recording_user_interface.h"

namespace testsupport {

// A dialog stand-in that behaves as a modal dialog nobody answers: a
// message box, a standard message or a confirmation records the call and
// then does not return until the test calls Liberar (or `limite` passes,
// so that a test of a fault ends instead of hanging). Wait texts and
// notices return at once, as they do on screen.
class InterfaceBloqueante : public foundation::ui::RecordingUserInterface {
public:
    explicit InterfaceBloqueante(std::chrono::milliseconds limite = std::chrono::seconds(60)) : limite_(limite) {}

    int ShowMessage(const std::string& texto, foundation::ui::TipoMensagem tipo,
                    foundation::ui::BotoesMensagem botoes) override;
    void ShowStandardMessage(const std::string& texto, foundation::ui::TipoMensagem tipo) override;
    bool Confirm(const std::string& texto) override;

    // Closes the dialogs now open; later ones return at once.
    void Liberar();
    // How many dialogs were opened so far.
    int Abertos() const;

private:
    void Aguardar();

    std::chrono::milliseconds limite_;
    mutable std::mutex mutex_;
    std::condition_variable liberacao_;
    bool liberado_ = false;
    int abertos_ = 0;
};

}  // namespace testsupport
