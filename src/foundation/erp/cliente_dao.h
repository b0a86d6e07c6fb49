#pragma once
#include <memory>
#include <string>

#include "foundation/database/generic_dao.h"
#include "foundation/erp/cliente.h"

namespace foundation {

class TClienteDao : public TGenericDAO<TCliente> {
public:
    explicit TClienteDao(SqlConnection* conexao) : TGenericDAO<TCliente>("CLIENTE", conexao) {}

    // Rows are read into a bare customer: the values of the row (a NULL
    // column leaves "" or 0), no default and no sub-record.
    std::unique_ptr<TCliente> criarEntidade(const SqlQuery& dataset) override;

    // The customer of the code with its complement, cities and states, or
    // null. A delivery or billing city or state that is missing takes the
    // main one's place.
    std::unique_ptr<TCliente> buscaPorCodigo(const std::string& codigo);
};

}  // namespace foundation
