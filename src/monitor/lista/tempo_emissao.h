#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
}

namespace monitor {

// The moment a note was emitted, from the sale's emission day and its exit
// time text ("hh:mm" or "hh:mm:ss"). A missing or unreadable time counts
// as midnight of that day; a null day gives a null moment.
foundation::DateTime MomentoEmissao(const foundation::DateTime& dia, std::string_view hora);

// Now on the branch's wall clock, the clock its notes' emission times are
// written on: the current instant moved to the offset the generation
// writes beside those times (the branch's state, or the machine's zone
// when the ERP says so). A note's age is then the time between two
// instants whatever the machine's zone. A branch without a state, or whose
// offset cannot be read, is taken to share the machine's zone.
foundation::DateTime AgoraNaFilial(foundation::SqlConnection& conexao, const std::string& filial);

// Days from the date-time text ("dd/mm/yyyy hh:mm[:ss]", or the date
// alone for midnight) to `agora`, fractions included; nullopt when the
// text is not such a date. Both on the branch's wall clock.
std::optional<double> TempoDesdeEmissao(std::string_view dataHora, const foundation::DateTime& agora);
// The same from a moment; nullopt for a null one.
std::optional<double> TempoDesdeEmissao(const foundation::DateTime& momento, const foundation::DateTime& agora);

}  // namespace monitor
