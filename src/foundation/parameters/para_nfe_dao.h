#pragma once
#include <memory>
#include <string>

#include "foundation/parameters/para_nfe.h"

namespace foundation {

class SqlConnection;

// Reads TParanfe on the connection given at construction (not owned). A
// database error, a missing mandatory column or a value its property cannot
// take reaches the caller unchanged.
class TParanfeDao {
public:
    explicit TParanfeDao(SqlConnection& conexao) : conexao_(&conexao) {}

    // The company's row; an empty record (empty `Codempresa`) when the
    // table has none for it, never null.
    std::unique_ptr<TParanfe> buscaPorEmpresa(const std::string& codEmpresa);

private:
    SqlConnection* conexao_;
};

}  // namespace foundation
