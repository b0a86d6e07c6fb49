#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// The branch's wall clock: the clock its notes' emission times are written
// on, at the offset the generation writes beside them (DeslocamentoUTC of
// the branch's state). Every time of a note is shown on it, so a machine
// whose zone is not the branch's shows one clock on one screen.
//
// What the program stores from its own clock (Clock::Now(): a note's last
// attempt, its consultations, SEFAZ's block) stays on the machine's wall
// clock, as the ERP's programs store theirs and as the block's end is
// compared; DaMaquina moves such a time to the branch's clock for showing.
//
// Not shared between threads: it remembers the machine's offset by hour.
class RelogioFilial {
public:
    // The branch's offset, read once. A branch without a state, or whose
    // offset cannot be read, shares the machine's zone.
    static RelogioFilial DaFilial(foundation::SqlConnection& conexao, const std::string& codEmpresa);

    // `minutosLesteUTC`: the branch's offset ("-03:00" is -180); none: the
    // machine's zone.
    explicit RelogioFilial(std::optional<int> minutosLesteUTC = std::nullopt) : deslocamento_(minutosLesteUTC) {}

    // Now on the branch's clock: the current instant (Clock::Now() taken
    // out of the machine's zone) at the branch's offset.
    foundation::DateTime Agora() const;

    // A time of the machine's wall clock, the same instant on the branch's
    // clock (null stays null).
    foundation::DateTime DaMaquina(const foundation::DateTime& local) const;

private:
    int FusoDaMaquina(const foundation::DateTime& local) const;

    std::optional<int> deslocamento_;
    // The machine's offset by local hour: a list's times fall in few hours,
    // and reading the zone costs a look at its file each time.
    mutable std::unordered_map<int64_t, int> fusoPorHora_;
};

}  // namespace emission
