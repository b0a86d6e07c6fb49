#pragma once
#include <string>

#include "foundation/util/date_time.h"

namespace monitor {

// The operations that take the monitor's whole attention besides a run:
// each waits on something outside (the signer, the mail server, the user),
// and while it waits nothing starts another.
enum class OperacaoMonitor { Nenhuma, Regeneracao, Configuracao, EmailAlerta };

// What the main window keeps between its handlers.
struct EstadoMonitor {
    foundation::DateTime FProximaTentativa;  // next automatic run; null until first computed
    std::string FDiretorioXML;               // the branch's XML folder
    bool FEmTransmissao = false;             // a run is busy
    OperacaoMonitor FOperacao = OperacaoMonitor::Nenhuma;  // the other operation under way
    bool FEncerrando = false;                // the program is ending: a run stops after the note in hand

    // A run, a regeneration, the settings dialog or an alert e-mail is under
    // way: buttons, handlers and timers start none of them meanwhile.
    bool Ocupado() const { return FEmTransmissao || FOperacao != OperacaoMonitor::Nenhuma; }
};

}  // namespace monitor
