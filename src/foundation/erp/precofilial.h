#pragma once
#include <memory>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/database/sql_connection.h"
#include "foundation/util/date_time.h"

namespace foundation {

// The price of a product at one branch (PRECOFILIAL).
struct TPrecofilial {
    std::string Codempresa;
    std::string Codprod;
    double Preco = 0;
    double Preco2 = 0;
    double Preco3 = 0;
    double Preco4 = 0;
    std::string Descricaopreco;
    std::string Descricaopreco2;
    std::string Descricaopreco3;
    std::string Descricaopreco4;
    double Lucro = 0;
    double Lucro2 = 0;
    double Lucro3 = 0;
    double Lucro4 = 0;
    DateTime Datainipromo;
    DateTime Datafimpromo;
    double Precopromo = 0;
    double Preco_anterior = 0;
    DateTime Data_ult_reajuste;
    int Codpromocao = 0;
    double PercentDesctoPromocao = 0;
    double Markuppreco1 = 0;
    double Markuppreco2 = 0;
    double Markuppreco3 = 0;
    double Markuppreco4 = 0;

    static const PropertyTable& Properties();
};

class TPrecofilialDaoImpl {
public:
    explicit TPrecofilialDaoImpl(SqlConnection* conexao) : conexao_(conexao) {}
    // The branch's price of the product, or null when the branch has no row for it.
    std::unique_ptr<TPrecofilial> buscaPrecoFilial(const std::string& codEmpresa, const std::string& codProd);

private:
    SqlConnection* conexao_;  // not owned
};

}  // namespace foundation
