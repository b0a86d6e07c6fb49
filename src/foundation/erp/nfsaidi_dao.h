#pragma once
#include <memory>
#include <string>

#include "foundation/database/generic_dao.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/erp/nfsaidc.h"
#include "foundation/erp/nfsaidi.h"

namespace foundation {

class TNfsaidiDao {
public:
    explicit TNfsaidiDao(SqlConnection* conexao) : conexao_(conexao) {}

    // The items of the header's note in item order (SEQUENCIA, then
    // ID_ITEM), or null when it has none. A failure is raised again as "\r"
    // followed by its message.
    std::unique_ptr<TColNfsaidi> buscaItensDaNota(const TNfsaidc& nota);

    // The items that satisfy the condition (appended to the statement as a
    // line: "Where ...", optionally "Order By ..."), each with its branch
    // and its product; null when none. Values go in as named parameters of
    // the condition.
    std::unique_ptr<TColNfsaidi> buscaItens(const std::string& condicao, bool distinto,
                                            const SqlParametros& parametros = {});

    // The item's discount plus its wholesale discounts (0 when no item
    // matches or the invoice is cancelled). An empty idItem sums every item
    // of the note with that product.
    double getTotalDescontoItem(const TIdentidadeNota& nota, const std::string& codProd, const std::string& idItem);

    static std::string getSqlSelect();
    static std::string getSqlSelectDistinto();

private:
    SqlConnection* conexao_;  // not owned
};

}  // namespace foundation
