#pragma once
// The ERP stores "no date" in a date parameter as the day 30/12/1899 at
// midnight (its date number 0); here that is the null date.
#include "foundation/util/date_time.h"

namespace foundation {

inline const DateTime& DiaZeroDoBanco() {
    static const DateTime dia = DateTime::FromParts(1899, 12, 30);
    return dia;
}

// A date read from the database: day zero becomes the null date.
inline DateTime DataDoBanco(const DateTime& lida) { return lida == DiaZeroDoBanco() ? DateTime() : lida; }

// A date to store: the null date becomes day zero.
inline DateTime DataParaBanco(const DateTime& valor) { return valor.IsNull() ? DiaZeroDoBanco() : valor; }

}  // namespace foundation
