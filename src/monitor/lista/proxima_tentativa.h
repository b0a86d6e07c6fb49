#pragma once
#include "foundation/util/date_time.h"

namespace monitor {

// The time of the next automatic run kept in `campo`: fixed on first
// request at now plus the interval, then moved by each automatic tick.
inline foundation::DateTime ProximaTentativa(foundation::DateTime& campo, int intervaloMinutos) {
    if (campo.IsNull()) campo = foundation::Clock::Now().AddMinutes(intervaloMinutos);
    return campo;
}

}  // namespace monitor
