/*
 * Loads the first PARACAD row the server returns into a TParacad, or gives null when the table is
 * empty.
 */
#include "foundation/parameters/para_cad_dao.h"

#include "foundation/database/sql_query.h"
#include "foundation/erp/leitura_registro.h"

namespace foundation {

std::unique_ptr<TParacad> TParacadDao::busca() {
    // ACESSACADUSUARIOSOMENTESERVIDOR is selected twice, through the star and under a shorter
    // alias; the mapping below reads the alias, so both must change together.
    SqlQuery query(*conexao_,
                   "SELECT PARACAD.*,\n"
                   "       PARACAD.ACESSACADUSUARIOSOMENTESERVIDOR AS ACESSAUSUARIOSERVIDOR\n"
                   "  FROM PARACAD");
    query.Open();
    if (query.IsEmpty()) return nullptr;
    auto registro = std::make_unique<TParacad>();
    LerRegistro(query, *registro,
                {
                    {"Acessacadusuariosomenteservidor", "ACESSAUSUARIOSERVIDOR"},
                    {"BloqueiaAlteracaoCNPJCPFCliente", "BLOQALTCNPJCPFCLIENTE"},
                });
    return registro;
}

}  // namespace foundation
