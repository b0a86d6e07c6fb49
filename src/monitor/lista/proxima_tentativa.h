#pragma once
#include "foundation/util/date_time.h"

namespace monitor {

// The time of the next automatic run: fixed on first request at now plus
// the interval, then moved by each automatic tick.
class TProximaTentativa {
public:
    foundation::DateTime Obter(int intervaloMinutos) {
        if (valor_.IsNull()) valor_ = foundation::Clock::Now().AddMinutes(intervaloMinutos);
        return valor_;
    }
    void Definir(const foundation::DateTime& valor) { valor_ = valor; }

private:
    foundation::DateTime valor_;
};

}  // namespace monitor
