#pragma once
#include <memory>
#include <string>

#include "foundation/erp/estados.h"

namespace foundation {

class SqlConnection;

// Reads states on the connection given at construction (not owned).
class TEstadosDao {
public:
    explicit TEstadosDao(SqlConnection& conexao) : conexao_(&conexao) {}

    // The state of the UF abbreviation, or null when no row matches.
    std::unique_ptr<TEstados> buscaPorEstado(const std::string& estado);

private:
    SqlConnection* conexao_;
};

}  // namespace foundation
