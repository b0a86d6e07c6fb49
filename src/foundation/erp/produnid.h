#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/database/generic_dao.h"
#include "foundation/database/property_table.h"
#include "foundation/database/sql_connection.h"

namespace foundation {

// One unit of sale of a product at a company (PRODUNID): its barcode, its
// conversion to the product's unit and its four prices.
struct TProdunid {
    std::string Codprod;
    std::string Unidade;
    std::string Multdivide;
    double Fatorconversao = 0;
    std::string Codempresa;
    std::string Codbarra;
    double Preco = 0;
    double Preco2 = 0;
    double Preco3 = 0;
    double Preco4 = 0;

    static const PropertyTable& Properties();
};

// The units of a product; the list owns its items.
class TColProdunid {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    const TProdunid& Item(int indice) const { return itens_.at(static_cast<size_t>(indice)); }
    TProdunid& Item(int indice) { return itens_.at(static_cast<size_t>(indice)); }
    void Add(TProdunid item) { itens_.push_back(std::move(item)); }

private:
    std::vector<TProdunid> itens_;
};

class TProdunidDao {
public:
    explicit TProdunidDao(SqlConnection* conexao) : conexao_(conexao) {}
    // Every PRODUNID row that satisfies the condition (a bare condition,
    // without WHERE; empty: every row), in the order the database returns
    // them; null when none matches. Values go in as named parameters of the
    // condition.
    std::unique_ptr<TColProdunid> buscaLista(const std::string& condicao, const SqlParametros& parametros = {});

private:
    SqlConnection* conexao_;  // not owned
};

}  // namespace foundation
