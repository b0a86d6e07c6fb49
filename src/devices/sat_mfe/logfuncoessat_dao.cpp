/*
 * Stores one log object as a row by binding its eight getters to named parameters, so quotes or
 * separators inside a device answer cannot alter the statement. Failures leave as one exception
 * type with the cause kept in the text.
 */
#include "devices/sat_mfe/logfuncoessat_dao.h"

#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"

namespace devices::sat_mfe {

using foundation::SqlQuery;

bool TLogfuncoessatDao::inserir(const TLogfuncoessat& log) {
    try {
        SqlQuery query(*conexao_,
                       "INSERT INTO LOGFUNCOESSAT (CODEMPRESA, PDV, NUMEROSERIE, NUMSESSAO, DATA, NOMEFUNCAO, HORA, "
                       "RETORNO_SAT) VALUES (:CODEMPRESA, :PDV, :NUMEROSERIE, :NUMSESSAO, :DATA, :NOMEFUNCAO, :HORA, "
                       ":RETORNO_SAT)");
        query.ParamByName("CODEMPRESA").SetString(log.GetCodempresa());
        query.ParamByName("PDV").SetString(log.GetPdv());
        query.ParamByName("NUMEROSERIE").SetString(log.GetNumeroserie());
        query.ParamByName("NUMSESSAO").SetString(log.GetNumsessao());
        // The time is cut off here; HORA carries it as text.
        query.ParamByName("DATA").SetDateTime(log.GetData().DateOnly());
        query.ParamByName("NOMEFUNCAO").SetString(log.GetNomefuncao());
        query.ParamByName("HORA").SetString(log.GetHora());
        // Bound as blob text, unlike the other text columns, since it holds the whole answer.
        query.ParamByName("RETORNO_SAT").SetBlobText(log.GetRetorno_sat());
        query.ExecSQL();
    } catch (const std::exception& e) {
        throw foundation::Erro(std::string("Ocorreu um erro ao tentar inserir os dados da TLogfuncoessatDao.\rMotivo: ") +
                               e.what());
    }
    return true;
}

}  // namespace devices::sat_mfe
