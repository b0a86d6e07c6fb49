#pragma once
#include <memory>
#include <string>

#include "foundation/parameters/para_div.h"

namespace foundation {

class SqlConnection;

// Reads and writes PARADIV on the connection given at construction (not
// owned). Reads raise the engine's error unchanged.
class TParaDivDao {
public:
    explicit TParaDivDao(SqlConnection& conexao) : conexao_(&conexao) {}

    // The row of the key (given exactly as stored); a record with empty
    // texts and zeros when the key has none, never null.
    std::unique_ptr<TParaDiv> buscaPorDescricao(const std::string& idDescricao);
    // Inserts or updates the row of the record's key; true. A refused write
    // raises "Ocorreu um erro ao tentar inserir ou atualizar os dados da
    // TParaDivDao.\rMotivo: " + the engine's message.
    bool grava(const TParaDiv& paraDiv);

private:
    SqlConnection* conexao_;
};

}  // namespace foundation
