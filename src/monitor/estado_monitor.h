#pragma once
#include <string>

#include "foundation/util/date_time.h"

namespace monitor {

// What the main window keeps between its handlers.
struct EstadoMonitor {
    foundation::DateTime FProximaTentativa;  // next automatic run; null until first computed
    std::string FDiretorioXML;               // the branch's XML folder
    bool FEmTransmissao = false;             // a run is busy
    bool FEncerrando = false;                // the program is ending: a run stops after the note in hand
};

}  // namespace monitor
