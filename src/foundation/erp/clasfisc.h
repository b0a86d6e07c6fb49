#pragma once
#include <memory>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/database/sql_connection.h"
#include "foundation/util/date_time.h"

namespace foundation {

// Fiscal classification (CLASFISC): NCM code and related codes. The IPI
// rate is held as an integer, as the ERP reads it.
struct TClasfisc {
    std::string Codclasfis;
    std::string Codnbm;
    int Aliqipi = 0;
    std::string Pisconfretido;
    std::string Codigoncm;
    std::string Codnatreceita;
    int Idclasfiscjava = 0;
    DateTime Version;
    std::string Coddctf_pis;
    std::string Coddctf_cofins;
    int IdNatReceita = 0;

    static const PropertyTable& Properties();
};

class TClasfiscDao {
public:
    explicit TClasfiscDao(SqlConnection* conexao) : conexao_(conexao) {}
    // The classification of the code, or null.
    std::unique_ptr<TClasfisc> buscaPorCodigo(const std::string& codClasFis);

private:
    SqlConnection* conexao_;  // not owned
};

}  // namespace foundation
