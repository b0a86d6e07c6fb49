#pragma once
#include <memory>
#include <string>

#include "foundation/erp/cidades.h"

namespace foundation {

class SqlConnection;

// Reads cities on the connection given at construction (not owned).
class TCidadesDao {
public:
    explicit TCidadesDao(SqlConnection& conexao) : conexao_(&conexao) {}

    // The city of the code, or null when no row matches.
    std::unique_ptr<TCidades> buscaPorCodigo(const std::string& codcidade);

private:
    SqlConnection* conexao_;
};

}  // namespace foundation
