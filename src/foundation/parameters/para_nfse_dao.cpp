#include "foundation/parameters/para_nfse_dao.h"

#include "foundation/database/sql_query.h"
#include "foundation/erp/leitura_registro.h"

namespace foundation {

std::unique_ptr<TParanfse> TParanfseDao::buscaPorEmpresa(const std::string& codEmpresa) {
    SqlQuery query(*conexao_, "SELECT * FROM Paranfse WHERE CODEMPRESA = :CODEMPRESA");
    query.ParamByName("CODEMPRESA").SetString(codEmpresa);
    query.Open();
    if (query.IsEmpty()) return nullptr;
    auto registro = std::make_unique<TParanfse>();
    LerRegistro(query, *registro);
    return registro;
}

}  // namespace foundation
