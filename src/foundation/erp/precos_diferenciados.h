#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/database/generic_dao.h"
#include "foundation/database/property_table.h"
#include "foundation/database/sql_connection.h"
#include "foundation/util/date_time.h"

namespace foundation {

// A special price of a product for a customer or customer status, valid
// between two dates (PRECOSESPECIAIS).
struct TPrecosespeciais {
    std::string Codprod;
    std::string Codcliente_status;
    DateTime Datainicial;
    DateTime Datafinal;
    double Preco = 0;
    double Menorpreco = 0;
    std::string Codgrade;

    static const PropertyTable& Properties();
};

// The special prices of a product; the list owns its items.
class TColPrecosespeciais {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    const TPrecosespeciais& Item(int indice) const { return itens_.at(static_cast<size_t>(indice)); }
    void Add(TPrecosespeciais item) { itens_.push_back(std::move(item)); }

private:
    std::vector<TPrecosespeciais> itens_;
};

class TPrecosespeciaisDao {
public:
    explicit TPrecosespeciaisDao(SqlConnection* conexao) : conexao_(conexao) {}
    // Every row that the filter selects (a whole WHERE clause, keyword
    // included; empty: every row), or null when none. Values go in as named
    // parameters of the filter.
    std::unique_ptr<TColPrecosespeciais> buscaLista(const std::string& filtro, const SqlParametros& parametros = {});

private:
    SqlConnection* conexao_;  // not owned
};

}  // namespace foundation
