#pragma once
#include <cstdint>
#include <string>

#include "foundation/database/property_table.h"

namespace foundation {

// One row of CODIGOBENEFICIO: the fiscal benefit code (cBenef) a state
// assigns to a product and a tax code.
struct TCodigobeneficio {
    std::string Uf;                // state abbreviation
    std::string Codprod;           // product code
    std::string Codigotributario;  // two digits of a CST or three of a CSOSN
    int32_t Tipocodtributario = 0;
    std::string Codigobeneficio;  // the benefit code

    static const PropertyTable& Properties();
};

}  // namespace foundation
