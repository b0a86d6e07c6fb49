#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/database/generic_dao.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/erp/nfsaidc.h"
#include "foundation/erp/nfsaidi.h"

namespace foundation {

// The discounts of a note's items read in one query (see
// TNfsaidiDao::getDescontosItensDaNota): what getTotalDescontoItem gives
// for each product and item of that note.
class TDescontosItensNota {
public:
    // The item's discount with its wholesale discounts; when the note was
    // read without item numbers (by product), `idItem` is ignored: every
    // item of the product counts, and each wholesale discount once.
    double Total(const std::string& codProd, const std::string& idItem) const;

private:
    friend class TNfsaidiDao;
    static std::string Chave(const std::string& codProd, const std::string& idItem);
    bool porItem_ = true;
    std::unordered_map<std::string, double> totais_;
};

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
    // of the note with that product, each wholesale discount once.
    double getTotalDescontoItem(const TIdentidadeNota& nota, const std::string& codProd, const std::string& idItem);

    // The same for every item of a note at once, looked up per item
    // afterwards. `porItem` false: by product alone (an empty idItem).
    TDescontosItensNota getDescontosItensDaNota(const TIdentidadeNota& nota, bool porItem);

    static std::string getSqlSelect();
    static std::string getSqlSelectDistinto();

private:
    SqlConnection* conexao_;  // not owned
};

}  // namespace foundation
