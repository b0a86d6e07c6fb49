#pragma once
#include <string>
#include <vector>

#include "foundation/util/date_time.h"
#include "monitor/lista/nota_contingencia.h"

namespace foundation {
class SqlConnection;
}
namespace emission {
class RelogioFilial;
}

namespace monitor {

// The list query: the branch's contingency notes waiting, rejected, and
// denied of a sale that was not cancelled. It sorts nothing, and each row
// carries its signed XML unread (a blob's text is fetched only when asked
// for): CarregarNotas puts the rows newest first (DT_EMISSAO DESC,
// HORASAIDA DESC) and reads a row's XML only for a rejection naming an item.
extern const char* const kSqlNotasContingencia;

// The status text of a note: by its letter, or "Prazo Expirado" once a
// day or more has passed since its emission (`diasDesdeEmissao`, none
// when the emission moment is unknown).
std::string TextoStatus(const std::string& letra, std::optional<double> diasDesdeEmissao);

// No attempt recorded: NULL, or the stored day zero.
bool SemTentativa(const foundation::DateTime& ultimaTransmissao);
// The stored last attempt (the clock of the machine that tried, as the
// ERP stores it) on the branch's clock; no attempt stays as stored.
foundation::DateTime UltimaTentativaNaFilial(const emission::RelogioFilial& relogio,
                                             const foundation::DateTime& ultimaTransmissao);
// "dd/mm/yyyy hh:mm:ss" of the last attempt; "Não Transmitida" when there
// was none.
std::string TextoUltimaTentativa(const foundation::DateTime& ultimaTransmissao);

// SEFAZ's last answer as the user reads it, from the stored answer, the
// trimmed status code and the stored signed XML. A rejection naming an
// item (" - [nItem:N]") gets the item's code and description in place of
// that tail; when the item cannot be found in the XML the answer stays as
// it is and the failure is logged.
std::string RetornoLegivel(const std::string& retorno, const std::string& statusProc, const std::string& xmlAssinado);

// Runs the list query for the branch and builds the rows, all unmarked.
// An empty branch gives no rows and touches no database.
std::vector<TNotaContingencia> CarregarNotas(foundation::SqlConnection& conexao, const std::string& filial);

}  // namespace monitor
