/*
 * Joins an emission day and hour into one moment and measures the time since a moment in days; a
 * missing or unreadable hour counts as midnight.
 */
#include "monitor/lista/tempo_emissao.h"

#include "foundation/util/date_format.h"
#include "foundation/util/texto.h"

namespace monitor {

foundation::DateTime MomentoEmissao(const foundation::DateTime& dia, std::string_view hora) {
    if (dia.IsNull()) return {};
    const foundation::DateTime data = dia.DateOnly();
    const std::string texto = foundation::Trim(hora);
    if (texto.empty()) return data;
    const auto lida = foundation::TryStrToTime(texto);
    if (!lida) return data;
    // Subtracting the parsed value's own midnight leaves only the time of day: "14:30" adds
    // 52200000 ms.
    return data.AddMilliseconds(lida->MillisecondsSince(lida->DateOnly()));
}

std::optional<double> TempoDesdeEmissao(std::string_view dataHora, const foundation::DateTime& agora) {
    const auto momento = foundation::TryStrToDateTime(dataHora);
    if (!momento) return std::nullopt;
    return TempoDesdeEmissao(*momento, agora);
}

std::optional<double> TempoDesdeEmissao(const foundation::DateTime& momento, const foundation::DateTime& agora) {
    if (momento.IsNull()) return std::nullopt;
    // Twelve hours give 0.5; a moment later than agora gives a negative number.
    return static_cast<double>(agora.MillisecondsSince(momento)) / 86400000.0;
}

}  // namespace monitor
