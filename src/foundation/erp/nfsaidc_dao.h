#pragma once
#include <memory>
#include <string>

#include "foundation/database/sql_connection.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/erp/nfsaidc.h"

namespace foundation {

class TNfsaidcDao {
public:
    explicit TNfsaidcDao(SqlConnection* conexao) : conexao_(conexao) {}

    // The note's header with its branch, customer and seller and, with
    // carregarItens, its items; null when there is no such header. The
    // header holds the series in its shown form.
    std::unique_ptr<TNfsaidc> buscaPorChave(const TIdentidadeNota& nota, bool carregarItens);

    static std::string getSqlSelect();

private:
    SqlConnection* conexao_;  // not owned
};

}  // namespace foundation
