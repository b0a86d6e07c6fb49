#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "foundation/util/date_time.h"

namespace monitor {

// The moment a note was emitted, from the sale's emission day and its exit
// time text ("hh:mm" or "hh:mm:ss"). A missing or unreadable time counts
// as midnight of that day; a null day gives a null moment.
foundation::DateTime MomentoEmissao(const foundation::DateTime& dia, std::string_view hora);

// Days from the date-time text ("dd/mm/yyyy hh:mm[:ss]", or the date
// alone for midnight) to `agora`, fractions included; nullopt when the
// text is not such a date. Both on the branch's wall clock (emission::RelogioFilial).
std::optional<double> TempoDesdeEmissao(std::string_view dataHora, const foundation::DateTime& agora);
// The same from a moment; nullopt for a null one.
std::optional<double> TempoDesdeEmissao(const foundation::DateTime& momento, const foundation::DateTime& agora);

}  // namespace monitor
