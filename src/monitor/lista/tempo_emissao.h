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
// alone for midnight) to now, fractions included; nullopt when the text is
// not such a date.
std::optional<double> TempoDesdeEmissao(std::string_view dataHora);
// The same from a moment; nullopt for a null one.
std::optional<double> TempoDesdeEmissao(const foundation::DateTime& momento);
// The same up to `agora` (a list reads the clock once for all its rows).
std::optional<double> TempoDesdeEmissao(const foundation::DateTime& momento, const foundation::DateTime& agora);

}  // namespace monitor
