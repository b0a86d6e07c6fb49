#pragma once
#include <memory>
#include <string>

#include "foundation/parameters/para_div_emp.h"

namespace foundation {

class SqlConnection;

// Reads and writes PARADIVEMP on the connection given at construction (not
// owned). Reads raise the engine's error unchanged.
class TParaDivEmpDao {
public:
    explicit TParaDivEmpDao(SqlConnection& conexao) : conexao_(&conexao) {}

    // The row of the company and key, or null when there is none.
    std::unique_ptr<TParaDivEmp> buscaPorDescricao(const std::string& codEmpresa, const std::string& idDescricao);
    // Inserts or updates the row of the record's company and key; true. A
    // refused write raises "Ocorreu um erro ao tentar inserir ou atualizar
    // os dados da TParaDivEmpDao.\rMotivo: " + the engine's message.
    bool grava(const TParaDivEmp& paraDivEmp);

private:
    SqlConnection* conexao_;
};

}  // namespace foundation
