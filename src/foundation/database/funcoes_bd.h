#pragma once
#include <cstdint>
#include <string>

#include "foundation/database/sql_connection.h"

namespace foundation {

class TFuncoesBD {
public:
    // The value of a generator: its current value when somenteConsultar,
    // otherwise the value after advancing it by one. The name must be a
    // plain identifier (letters, digits, "_" and "$", beginning with a letter).
    static int64_t ValorGenerator(SqlConnection& conexao, const std::string& nomeGenerator, bool somenteConsultar);
};

}  // namespace foundation
