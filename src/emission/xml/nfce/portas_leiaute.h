#pragma once
#include <string>

#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// Layout switches of the national technical notes, each read from its
// PARADIV/PARANFE settings of the company. Every date switch of the
// generation goes through DataAtingida: a missing date counts as reached.
struct PortasLeiaute {
    // Today is on or after `data` (no date, or the database's day zero: reached).
    static bool DataAtingida(const foundation::DateTime& data);
    // Today is on or after the PARADIV date of `chave` (no date: reached).
    static bool DataParaDivAtingida(foundation::SqlConnection& conexao, const std::string& chave);
    // PARANFE's layout of the company is "4.00".
    static bool LeiauteNFe400(foundation::SqlConnection& conexao, const std::string& codEmpresa);
    // "DATA_NT_1.5" reached.
    static bool NT15Atingida(foundation::SqlConnection& conexao);
    // Module "NFC": "NOTATECNICA_2018.005_1.10_NFCE" reached; any other
    // module: "DATA_NT_2018.005_1.0" or "NOTATECNICA_2018.005_1.10" reached.
    static bool NT2018005Atingida(foundation::SqlConnection& conexao);
};

}  // namespace emission
