#pragma once
#include <memory>
#include <string>

#include "foundation/parameters/para_nfce.h"

namespace foundation {

class SqlConnection;

// Reads TParanfce on the connection given at construction (not owned). A
// database error, a missing mandatory column or a value its property cannot
// take reaches the caller unchanged.
class TParanfceDao {
public:
    explicit TParanfceDao(SqlConnection& conexao) : conexao_(&conexao) {}

    // The company's row, or null when the table has none for it.
    std::unique_ptr<TParanfce> buscaPorEmpresa(const std::string& codEmpresa);

private:
    SqlConnection* conexao_;
};

}  // namespace foundation
