/*
 * Loads one sales invoice header by company, number and series, then replaces the empty branch,
 * customer and seller records of a new header with the ones its codes point to. The items come
 * last, because their query takes the company, order type, number and series from the header
 * filled here. An empty code leaves the matching empty record in place.
 */
#include "foundation/erp/nfsaidc_dao.h"

#include "foundation/database/entity_rows.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/cliente_dao.h"
#include "foundation/erp/filiais_dao.h"
#include "foundation/erp/nfsaidi_dao.h"
#include "foundation/erp/vendedor.h"

namespace foundation {

std::string TNfsaidcDao::getSqlSelect() { return "SELECT * FROM Nfsaidc"; }

std::unique_ptr<TNfsaidc> TNfsaidcDao::buscaPorChave(const TIdentidadeNota& identidade, bool carregarItens) {
    SqlUnitOfWork unidade(*conexao_);  // the sale with its items: statements prepared once
    std::unique_ptr<TNfsaidc> nota;
    {
        SqlQuery query(*conexao_, getSqlSelect());
        query.AddLine("WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE");
        identidade.Vincular(query, "CODEMPRESA", "NUMNF", "SERIE");
        query.Open();
        if (query.IsEmpty()) return nullptr;

        nota = std::make_unique<TNfsaidc>();
        ReadRow(query, *nota, NullColumns::Clear);
        // Must follow ReadRow, which fills the series from the row. The item query turns this
        // shown form back into the stored one through TIdentidadeNota.
        nota->Serie = TIdentidadeNota::SerieMostradaDe(nota->Serie);

        const std::string empresa = query.FieldByName("CODEMPRESA").AsString();
        if (!empresa.empty()) {
            nota->Codempresa = TFiliaisDao(*conexao_).buscaPorEmpresa(empresa);
            if (!nota->Codempresa) {
                // A branch that is not registered keeps its code, so the
                // note's items can still be found.
                nota->Codempresa = std::make_unique<TFiliais>();
                nota->Codempresa->Codempresa = empresa;
            }
        }
        const std::string cliente = query.FieldByName("CODCLIENTE").AsString();
        if (!cliente.empty()) nota->Codcliente = TClienteDao(conexao_).buscaPorCodigo(cliente);
        const std::string vendedor = query.FieldByName("CODVENDEDOR").AsString();
        if (!vendedor.empty()) nota->Codvendedor = TVendedorDaoImpl(conexao_).buscaPorCodigo(vendedor, false);
    }
    // A note without items ends with a null list here, since the lookup returns null for no rows.
    // Without carregarItens the empty list remains.
    if (carregarItens) nota->Itens = TNfsaidiDao(conexao_).buscaItensDaNota(*nota);
    return nota;
}

}  // namespace foundation
