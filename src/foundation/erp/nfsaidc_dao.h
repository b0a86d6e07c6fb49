#pragma once
#include <memory>
#include <string>

#include "foundation/database/sql_connection.h"
#include "foundation/erp/nfsaidc.h"

namespace foundation {

class TNfsaidcDao {
public:
    explicit TNfsaidcDao(SqlConnection* conexao) : conexao_(conexao) {}

    // The header of the key with its branch, customer and seller and, with
    // carregarItens, its items; null when there is no such header. The
    // series goes in as stored (letter form from 910 on); the header holds
    // it in numeric form.
    std::unique_ptr<TNfsaidc> buscaPorChave(const std::string& codEmpresa, const std::string& numNF,
                                            const std::string& serie, bool carregarItens);

    static std::string getSqlSelect();

private:
    SqlConnection* conexao_;  // not owned
};

}  // namespace foundation
