#include "foundation/parameters/para_div_dao.h"

#include "foundation/database/sql_query.h"
#include "foundation/erp/leitura_registro.h"
#include "foundation/parameters/data_zero.h"
#include "foundation/util/errors.h"

namespace foundation {

std::unique_ptr<TParaDiv> TParaDivDao::buscaPorDescricao(const std::string& idDescricao) {
    // Created before the query runs, so a key without a row returns this untouched record with its
    // initial values.
    auto registro = std::make_unique<TParaDiv>();
    SqlQuery query(*conexao_,
                   "SELECT ID_DESCRICAO, TIPO, CAMPOSTRING, CAMPOCHAR, CAMPODATE, CAMPOINTEGER, CAMPOFLOAT, CAMPOBLOB\n"
                   "  FROM PARADIV\n"
                   " WHERE ID_DESCRICAO = :ID_DESCRICAO");
    query.ParamByName("ID_DESCRICAO").SetString(idDescricao);
    query.Open();
    if (!query.IsEmpty()) {
        LerRegistro(query, *registro);
        // Has to follow LerRegistro, which fills the raw date: a stored 30/12/1899 becomes a null
        // date here.
        registro->CampoDate = DataDoBanco(registro->CampoDate);
    }
    return registro;
}

bool TParaDivDao::grava(const TParaDiv& paraDiv) {
    try {
        // With no MATCHING clause, UPDATE OR INSERT finds the row by the table's primary key.
        // Every column is written, so a caller changing one value must pass the others filled too.
        SqlQuery query(*conexao_,
                       "UPDATE OR INSERT INTO PARADIV\n"
                       "  (ID_DESCRICAO, TIPO, CAMPOSTRING, CAMPOCHAR, CAMPODATE, CAMPOINTEGER, CAMPOFLOAT, CAMPOBLOB)\n"
                       "VALUES\n"
                       "  (:ID_DESCRICAO, :TIPO, :CAMPOSTRING, :CAMPOCHAR, :CAMPODATE, :CAMPOINTEGER, :CAMPOFLOAT, "
                       ":CAMPOBLOB)");
        query.ParamByName("ID_DESCRICAO").SetString(paraDiv.Id_descricao);
        query.ParamByName("TIPO").SetString(paraDiv.Tipo);
        query.ParamByName("CAMPOSTRING").SetString(paraDiv.CampoString);
        query.ParamByName("CAMPOCHAR").SetString(paraDiv.CampoChar);
        query.ParamByName("CAMPODATE").SetDateTime(DataParaBanco(paraDiv.CampoDate));
        query.ParamByName("CAMPOINTEGER").SetInteger(paraDiv.CampoInteger);
        query.ParamByName("CAMPOFLOAT").SetFloat(paraDiv.CampoFloat);
        query.ParamByName("CAMPOBLOB").SetBlobText(paraDiv.Campoblob);
        query.ExecSQL();
    } catch (const std::exception& e) {
        throw Erro(std::string("Ocorreu um erro ao tentar inserir ou atualizar os dados da TParaDivDao.\rMotivo: ") +
                   e.what());
    }
    return true;
}

}  // namespace foundation
