#pragma once
#include <string>

#include "foundation/database/property_table.h"

namespace foundation {

// A state (UF) of table ESTADOS with its ICMS rates.
struct TEstados {
    std::string Estado;  // UF abbreviation
    double AliqIcm = 0;
    double AliqIcmsSt = 0;
    double BaseIcmsSt = 0;
    double Mva = 0;
    int UsaConvenioIcms5291 = 0;  // later ERP versions
    bool DescBaseIcmsSt = false;  // later ERP versions; true when the column holds 1
    bool DescAbateIcms = false;   // later ERP versions; true when the column holds 1

    static const PropertyTable& Properties();
};

}  // namespace foundation
