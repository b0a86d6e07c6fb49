#pragma once
#include <string>

namespace foundation {

// A text parameter compared with a column as a text constant would be:
// "CAST(:NOME AS VARCHAR(8191))". Bound as it is, a parameter takes the
// column's declared length, and a longer value fails with the engine's
// truncation error instead of matching no row.
inline std::string ParametroTexto(const std::string& nome) { return "CAST(:" + nome + " AS VARCHAR(8191))"; }

}  // namespace foundation
