#pragma once
// The complement of a customer (COMPCLIE): references and the address the
// customer's electronic invoices carry (the "nfe" fields).
#include <memory>
#include <string>

#include "foundation/erp/cidades.h"
#include "foundation/util/date_time.h"

namespace foundation {

class SqlConnection;

struct TCompclie {
    std::string Codcliente;
    std::string Refcomerciais;
    std::string Refbancarias;
    std::string Usuario;
    DateTime Data_lib;
    std::string Endereconfe;
    std::string Numeronfe;
    std::string Complementonfe;
    std::string Importadoportoseguro;
    std::string Bairronfe;     // later ERP versions
    std::string Estadonfe;     // later ERP versions
    std::string Codcidadenfe;  // later ERP versions
    std::unique_ptr<TCidades> Cidadenfe;  // the city of Codcidadenfe, owned; null when not found
    std::string Cepnfe;        // later ERP versions
};

class TCompclieDao {
public:
    explicit TCompclieDao(SqlConnection* conexao) : conexao_(conexao) {}
    // The customer's complement, or null when the customer has none.
    std::unique_ptr<TCompclie> buscaPorCliente(const std::string& codCliente);

private:
    SqlConnection* conexao_;  // not owned
};

}  // namespace foundation
