#pragma once
#include <string>

#include "foundation/util/date_time.h"

namespace monitor {

// The operations that take the monitor's whole attention: each waits on
// something outside (the signer, the mail server, the user), and while it
// waits nothing starts another (see OperacaoEmCurso).
enum class OperacaoMonitor { Nenhuma, Transmissao, Regeneracao, Configuracao, EmailAlerta };

// What the main window keeps between its handlers.
struct EstadoMonitor {
    foundation::DateTime FProximaTentativa;  // next automatic run; null until first computed
    std::string FDiretorioXML;               // the branch's XML folder
    OperacaoMonitor FOperacao = OperacaoMonitor::Nenhuma;  // the operation under way
    bool FEncerrando = false;                // the program is ending: a run stops after the note in hand

    // A run, a regeneration, the settings dialog or an alert e-mail is under
    // way: buttons, handlers and timers start none of them meanwhile.
    bool Ocupado() const { return FOperacao != OperacaoMonitor::Nenhuma; }
};

}  // namespace monitor
