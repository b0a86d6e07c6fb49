/*
 * Reads and writes the PARADIVEMP row of one company and key. Dates are converted in both
 * directions, as in TParaDivDao, but a missing row comes back as null here instead of as an empty
 * record. That null can go straight to the static Ler functions of TParaDivEmp.
 */
#include "foundation/parameters/para_div_emp_dao.h"

#include "foundation/database/sql_query.h"
#include "foundation/erp/leitura_registro.h"
#include "foundation/parameters/data_zero.h"
#include "foundation/util/errors.h"

namespace foundation {

std::unique_ptr<TParaDivEmp> TParaDivEmpDao::buscaPorDescricao(const std::string& codEmpresa,
                                                               const std::string& idDescricao) {
    // Both key parts are compared exactly as passed; nothing here trims them or changes their
    // case.
    SqlQuery query(*conexao_,
                   "SELECT *\n"
                   "  FROM PARADIVEMP\n"
                   " WHERE ID_CODEMPRESA = :ID_CODEMPRESA\n"
                   "   AND ID_DESCRICAO = :ID_DESCRICAO");
    query.ParamByName("ID_CODEMPRESA").SetString(codEmpresa);
    query.ParamByName("ID_DESCRICAO").SetString(idDescricao);
    query.Open();
    if (query.IsEmpty()) return nullptr;
    auto registro = std::make_unique<TParaDivEmp>();
    LerRegistro(query, *registro);
    // Turns the stored zero date back into a null one, which can only be done once LerRegistro has
    // filled the field.
    registro->CampoDate = DataDoBanco(registro->CampoDate);
    return registro;
}

// Replaces the whole row, so fields left at their defaults overwrite stored values. The date is
// converted for the database first and cut to its day afterwards: 10/05/2024 14:30 is stored as
// 10/05/2024 00:00, and a null date is already the zero day when the cut happens.
bool TParaDivEmpDao::grava(const TParaDivEmp& paraDivEmp) {
    try {
        SqlQuery query(*conexao_,
                       "UPDATE OR INSERT INTO PARADIVEMP\n"
                       "  (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOSTRING, CAMPOCHAR, CAMPODATE, CAMPOINTEGER,\n"
                       "   CAMPOFLOAT, CAMPOBLOB, LEGENDA, UTILIZA_PAINEL_REGRAS)\n"
                       "VALUES\n"
                       "  (:ID_CODEMPRESA, :ID_DESCRICAO, :TIPO, :CAMPOSTRING, :CAMPOCHAR, :CAMPODATE, :CAMPOINTEGER,\n"
                       "   :CAMPOFLOAT, :CAMPOBLOB, :LEGENDA, :UTILIZA_PAINEL_REGRAS)");
        query.ParamByName("ID_CODEMPRESA").SetString(paraDivEmp.Id_CodEmpresa);
        query.ParamByName("ID_DESCRICAO").SetString(paraDivEmp.Id_Descricao);
        query.ParamByName("TIPO").SetString(paraDivEmp.Tipo);
        query.ParamByName("CAMPOSTRING").SetString(paraDivEmp.CampoString);
        query.ParamByName("CAMPOCHAR").SetString(paraDivEmp.CampoChar);
        // A company parameter's date carries no time.
        query.ParamByName("CAMPODATE").SetDateTime(DataParaBanco(paraDivEmp.CampoDate).DateOnly());
        query.ParamByName("CAMPOINTEGER").SetInteger(paraDivEmp.CampoInteger);
        query.ParamByName("CAMPOFLOAT").SetFloat(paraDivEmp.CampoFloat);
        query.ParamByName("CAMPOBLOB").SetBlobText(paraDivEmp.Campoblob);
        query.ParamByName("LEGENDA").SetString(paraDivEmp.Legenda);
        query.ParamByName("UTILIZA_PAINEL_REGRAS").SetInteger(paraDivEmp.Utiliza_Painel_Regras);
        // Errors from preparing, binding or executing all reach the handler below, because the
        // query is built inside the try.
        query.ExecSQL();
    } catch (const std::exception& e) {
        throw Erro(
            std::string("Ocorreu um erro ao tentar inserir ou atualizar os dados da TParaDivEmpDao.\rMotivo: ") +
            e.what());
    }
    return true;
}

}  // namespace foundation
