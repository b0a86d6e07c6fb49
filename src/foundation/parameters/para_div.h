#pragma once
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/util/date_time.h"

namespace foundation {

// A general typed parameter (row of PARADIV). `Tipo` names the field that
// holds the value: "S" CampoString, "C" CampoChar, "D" CampoDate, "F"
// CampoFloat, "I" CampoInteger, "B" Campoblob. Readers take the field of
// the key's known type; a key without row reads as empty texts and zeros.
struct TParaDiv {
    std::string Id_descricao;  // the key, stored upper-case
    std::string Tipo;
    std::string CampoString;
    std::string CampoChar;
    std::string Campoblob;
    DateTime CampoDate;  // null: no date (stored as the day 30/12/1899)
    int CampoInteger = 0;
    double CampoFloat = 0;

    static const PropertyTable& Properties();
};

}  // namespace foundation
