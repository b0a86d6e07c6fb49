#pragma once
#include <map>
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
    // The same as buscaPorEmpresa for the rows of a list (a note's items):
    // each company's branch, city and state are read once in this object's
    // life, and every call hands out a copy of its own.
    std::unique_ptr<TFiliais> buscaPorEmpresaUmaVez(const std::string& codempresa);

private:
    struct FilialLida {
        std::shared_ptr<SqlQuery> linha;  // the branch's row, kept (null: none)
        std::unique_ptr<TCidades> cidade;
        std::unique_ptr<TEstados> uf;
    };
    SqlConnection* conexao_;
    std::map<std::string, FilialLida> lidas_;
};

}  // namespace foundation
