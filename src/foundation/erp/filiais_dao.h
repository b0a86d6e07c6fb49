#pragma once
#include <memory>
#include <string>

#include "foundation/erp/filiais.h"

namespace foundation {

class SqlConnection;
class SqlQuery;

// Reads branches on the connection given at construction (not owned).
// Database errors and missing mandatory columns reach the caller as the
// engine's error; a company without row is no error (null).
class TFiliaisDao {
public:
    explicit TFiliaisDao(SqlConnection& conexao) : conexao_(&conexao) {}

    // The branch of the company code with its city and state, or null.
    std::unique_ptr<TFiliais> buscaPorEmpresa(const std::string& codempresa);
    // The branch of the current row of an open query; null when it is empty.
    std::unique_ptr<TFiliais> montaEntidade(const SqlQuery& query);

private:
    SqlConnection* conexao_;
};

}  // namespace foundation
