#pragma once
#include <functional>
#include <memory>
#include <string>

namespace devices {

// What the transmission window shows: a borderless modal window with one
// progress line. The Qt window lives in devices/nfce/qt; without one (an
// unattended run) a window that is never drawn stands in.
class VisaoEnviarNFCE {
public:
    virtual ~VisaoEnviarNFCE() = default;
    virtual bool Visivel() const = 0;
    // Shows the window modally and returns when it is closed. `aoExibir`
    // runs once, 100 ms after the window appeared, inside the modal loop.
    virtual void ExibirModal(std::function<void()> aoExibir) = 0;
    // Closes the window with the modal result OK.
    virtual void Fechar() = 0;
    virtual void DefinirMensagem(const std::string& texto) = 0;
    virtual std::string Mensagem() const = 0;
    // Lets the window's event loop handle its pending events.
    virtual void ProcessarEventos() = 0;
};

// The window that new transmission windows get; the program registers the
// Qt one. Without a registration the undrawn stand-in is used.
void RegistrarVisaoEnviarNFCE(std::function<std::unique_ptr<VisaoEnviarNFCE>()> fabrica);
std::unique_ptr<VisaoEnviarNFCE> CriarVisaoEnviarNFCE();

}  // namespace devices
