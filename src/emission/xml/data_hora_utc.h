#pragma once
#include <string>

#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// A date-time of the national layout: "YYYY-MM-DDTHH:MM:SS" followed by
// its UTC offset ("-03:00"). The offset is the machine's time zone when
// PARADIV "FUSOHORARIOWINDOWS" is 1, else the offset of the state `uf`
// (both from the time-zone service). Any failure raises foundation::Erro
// "Erro ao converter data :" + the date-time + the failure's message.
std::string FormatarDataHoraUTC(const std::string& uf, foundation::SqlConnection& conexao,
                                const foundation::DateTime& dataHora);

}  // namespace emission
