#pragma once
// Units of measure (UNIDADES): a unit code with its description and its
// conversion factor to the base unit.
#include <memory>
#include <string>

#include "foundation/database/sql_connection.h"

namespace foundation {

struct TUnidades {
    std::string Unidade;  // trimmed
    std::string Descricao;
    double Fatorconversao = 0;
    std::string Multdivide;

    double GetFatorconversao() const { return Fatorconversao; }
};

class TUnidadesDao {
public:
    explicit TUnidadesDao(SqlConnection* conexao) : conexao_(conexao) {}
    // The unit of the code (as given: the caller trims it), or null.
    std::unique_ptr<TUnidades> buscaPorUnidade(const std::string& unidade);

private:
    SqlConnection* conexao_;  // not owned
};

// Process-wide look-up of units. Each look-up runs on the caller's
// connection, so a thread never borrows another thread's attachment.
class TUnidadeBO {
public:
    static TUnidadeBO& getInstancia();
    // The unit of the code, owned by the caller, or null when the code has no row.
    std::unique_ptr<TUnidades> buscaUnidade(const std::string& unidade, SqlConnection& conexao);

private:
    TUnidadeBO() = default;
};

}  // namespace foundation
