#pragma once
#include <string>

#include "foundation/database/property_table.h"

namespace emission {

// One rejection SEFAZ gave to a note (a row of REJEICOESEMISSAO).
struct TRejeicoesEmissao {
    int ID = 0;  // given by the database
    std::string CODEMPRESA;
    int STATUS = 0;  // the rejection's cStat
    std::string NUMERO_DFE;
    std::string SERIE_DFE;

    static const foundation::PropertyTable& Properties();
};

}  // namespace emission
