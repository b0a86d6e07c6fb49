#pragma once
#include <memory>
#include <string>

#include "foundation/erp/codigo_beneficio.h"

namespace foundation {

class SqlConnection;

// Reads CODIGOBENEFICIO on the connection given at construction (not owned).
class TCodigobeneficioDAO {
public:
    explicit TCodigobeneficioDAO(SqlConnection& conexao) : conexao_(conexao) {}

    // The row of the state, product and tax code, or null; an empty state,
    // product or tax code finds nothing. Database errors reach the caller.
    std::unique_ptr<TCodigobeneficio> buscaCodigo(const std::string& uf, const std::string& codProd,
                                                  const std::string& codigoTributario);

private:
    SqlConnection& conexao_;
};

}  // namespace foundation
