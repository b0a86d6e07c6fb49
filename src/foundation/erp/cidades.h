#pragma once
#include <string>

#include "foundation/database/property_table.h"

namespace foundation {

// A city of table CIDADES with its IBGE municipality code.
struct TCidades {
    std::string Codcidade;
    std::string Cidade;
    std::string Estado;
    std::string Codmunicipio;  // IBGE municipality code
    std::string Codsiafi;
    double AliqIRRF = 0;      // later ERP versions
    double AliqIRRFProd = 0;  // later ERP versions

    static const PropertyTable& Properties();
};

}  // namespace foundation
