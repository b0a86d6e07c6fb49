/*
 * Loads the first Parafat row into a TParafat, or returns null when the table is empty.
 */
#include "foundation/parameters/para_fat_dao.h"

#include "foundation/database/sql_query.h"
#include "foundation/erp/leitura_registro.h"

namespace foundation {

std::unique_ptr<TParafat> TParafatDao::busca() {
    SqlQuery query(*conexao_, "Select * From Parafat ");
    query.Open();
    if (query.IsEmpty()) return nullptr;
    auto registro = std::make_unique<TParafat>();
    // Each entry overrides the default pairing of a property with the column of its own name.
    // UtilizarDescAtcNFe, for instance, is read from UTILIZAR_DESC_ATC_NFE; entries marked NaoLida
    // need no column, hence their empty name.
    LerRegistro(query, *registro,
                {
                    // Never loaded with the row: they stay empty.
                    {"Usarmvacadprodreducaobase", "", LeituraColuna::NaoLida},
                    {"Ctacxapadrao", "", LeituraColuna::NaoLida},
                    {"AnpGeraOrigCombCodArq", "ANPGERAORIGCOMBCOLCODARQ"},
                    {"UtilizarDescAtcOrcamento", "UTILIZAR_DESC_ATC_ORCAMENTO"},
                    {"UtilizarDescAtcPrevenda", "UTILIZAR_DESC_ATC_PREVENDA"},
                    {"UtilizarDescAtcNFe", "UTILIZAR_DESC_ATC_NFE"},
                    {"UtilizarDescAtcNFCe", "UTILIZAR_DESC_ATC_NFCE"},
                });
    return registro;
}

}  // namespace foundation
