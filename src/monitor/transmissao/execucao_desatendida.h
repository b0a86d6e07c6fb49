#pragma once
#include <memory>
#include <string>

#include "foundation/ui/user_interface.h"
#include "monitor/transmissao/transmissao_notas.h"

namespace monitor {

// The tray notice of a list reload that failed with nobody at the screen.
inline constexpr const char* kFalhaRecargaBandeja =
    "Não foi possível atualizar a lista de notas em contingência. Favor verificar.";

// A task the monitor runs by itself (the transmission timer's run, the
// alert e-mail timer) with nobody at the screen: for the life of the
// object, whatever the task would show in a dialog on this thread, its own
// code's or the layers' below it, waits for no one. The text goes to the
// log and to the alerts list (naming the note in hand, when there is one),
// and when the object ends the tray notice `bandeja` (none when empty)
// tells that something needs looking at; a message box answers at once as
// an unattended one does. Wait texts and passing notices still reach the
// screen.
class ExecucaoDesatendida {
public:
    explicit ExecucaoDesatendida(JanelaTransmissao& janela, std::string bandeja = kFalhaTransmissaoBandeja);
    ~ExecucaoDesatendida();
    ExecucaoDesatendida(const ExecucaoDesatendida&) = delete;
    ExecucaoDesatendida& operator=(const ExecucaoDesatendida&) = delete;

    // The note the task works on now ("" and "" when none).
    void NotaEmMaos(const std::string& numero, const std::string& serie);
    // Whether a message was taken from a dialog so far.
    bool Relatou() const;

private:
    class Interface;
    std::shared_ptr<Interface> interface_;
    std::string bandeja_;
    foundation::ui::ScopedThreadUserInterface escopo_;
};

}  // namespace monitor
