#pragma once
#include <memory>
#include <string>

#include "foundation/parameters/para_fat.h"

namespace foundation {

class SqlConnection;

// Reads TParafat on the connection given at construction (not owned). A
// database error, a missing mandatory column or a value its property cannot
// take reaches the caller unchanged.
class TParafatDao {
public:
    explicit TParafatDao(SqlConnection& conexao) : conexao_(&conexao) {}

    // The table's row (the first one the server returns), or null when
    // the table is empty.
    std::unique_ptr<TParafat> busca();

private:
    SqlConnection* conexao_;
};

}  // namespace foundation
