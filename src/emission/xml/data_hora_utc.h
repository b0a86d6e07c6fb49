#pragma once
#include <string>

#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// The UTC offset written beside a note's date-times ("-03:00"): the
// machine's time zone when PARADIV "FUSOHORARIOWINDOWS" is 1, else the
// offset of the state `uf` (both from the time-zone service). Database
// failures reach the caller.
std::string DeslocamentoUTC(const std::string& uf, foundation::SqlConnection& conexao);

// A date-time of the national layout: "YYYY-MM-DDTHH:MM:SS" followed by
// its UTC offset (DeslocamentoUTC). Any failure raises foundation::Erro
// "Erro ao converter data :" + the date-time + the failure's message.
std::string FormatarDataHoraUTC(const std::string& uf, foundation::SqlConnection& conexao,
                                const foundation::DateTime& dataHora);

}  // namespace emission
