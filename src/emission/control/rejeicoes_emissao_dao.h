#pragma once
#include <memory>
#include <string>
#include <vector>

#include "emission/control/rejeicoes_emissao.h"
#include "foundation/database/generic_dao.h"
#include "foundation/erp/identidade_nota.h"

namespace emission {

// The rows of REJEICOESEMISSAO a statement works on: a condition with
// named parameters and the values they take. Values are always bound,
// never pasted into the SQL text.
struct FiltroRejeicoes {
    std::string condicao;
    foundation::SqlParametros parametros;
};

// The rejections of one note of a company, with the number and series
// exactly as given.
FiltroRejeicoes FiltroDaNota(const std::string& codEmpresa, const std::string& numero, const std::string& serie);
// The rejections of one note of a company in whichever forms of its number
// and series the rows hold them (rows written before the canonical forms
// were kept as each caller named the note).
FiltroRejeicoes FiltroDaNota(const std::string& codEmpresa, const foundation::TIdentidadeNota& nota);

// Data access over REJEICOESEMISSAO on one connection (not owned).
class TRejeicoesEmissaoDao : public foundation::TGenericDAO<TRejeicoesEmissao> {
public:
    explicit TRejeicoesEmissaoDao(foundation::SqlConnection& conexao);

    // True at the first cStat that occurs `limite` or more times among the
    // filtered rows. A failure is raised again with the same message.
    bool contarPorStatus(int limite, const FiltroRejeicoes& filtro);
    // Inserts one row (its ID comes from the table's generator). Returns true.
    bool inserir(const TRejeicoesEmissao& entidade);
    // Deletes the filtered rows. Returns true.
    bool excluir(const FiltroRejeicoes& filtro);
    // The filtered rows in the order they were recorded (by ID); empty when none.
    std::vector<std::unique_ptr<TRejeicoesEmissao>> buscar(const FiltroRejeicoes& filtro);

    bool preencherParametros(foundation::SqlQuery& query, const TRejeicoesEmissao& entidade) override;

private:
    foundation::SqlConnection& conexao_;
};

}  // namespace emission
