/*
 * Looks up a unit of measure by its code, the process-wide object delegating to a DAO made for
 * that call. Neither keeps any rows, so each look-up queries the database again.
 */
#include "foundation/erp/unidades.h"

#include "foundation/database/sql_query.h"
#include "foundation/util/texto.h"

namespace foundation {
std::unique_ptr<TUnidades> TUnidadesDao::buscaPorUnidade(const std::string& unidade) {
    SqlQuery query(*conexao_,
                   "SELECT Unidades.Unidade, Unidades.Descricao, Unidades.Fatorconversao, Unidades.Multdivide\n"
                   "  FROM Unidades\n"
                   " WHERE Unidade = :Unidade");
    query.ParamByName("Unidade").SetString(unidade);
    query.Open();
    if (query.IsEmpty()) return nullptr;
    auto registro = std::make_unique<TUnidades>();
    // Only the code loses its surrounding blanks, so it can be compared with other trimmed codes;
    // the remaining texts stay as read.
    registro->Unidade = Trim(query.FieldByName("Unidade").AsString());
    registro->Descricao = query.FieldByName("Descricao").AsString();
    registro->Fatorconversao = query.FieldByName("Fatorconversao").AsFloat();
    registro->Multdivide = query.FieldByName("Multdivide").AsString();
    return registro;
}

TUnidadeBO& TUnidadeBO::getInstancia() {
    static TUnidadeBO instancia;
    return instancia;
}

std::unique_ptr<TUnidades> TUnidadeBO::buscaUnidade(const std::string& unidade, SqlConnection& conexao) {
    // The temporary DAO ends with this statement, while the record survives because the caller
    // owns it.
    return TUnidadesDao(&conexao).buscaPorUnidade(unidade);
}

}  // namespace foundation
