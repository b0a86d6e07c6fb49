/*
 * Reads one switch from PARADIV and writes the last SEFAZ date and time to FUSOHORARIO, each with
 * a statement of its own on the caller's connection.
 */
#include "foundation/erp/fuso_horario_dao.h"

#include <optional>

#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/util/date_format.h"
#include "foundation/util/errors.h"

namespace foundation {

bool TFusoHorarioDao::horarioVeraoAtivo() {
    SqlQuery consulta(conexao_,
                      "SELECT PARADIV.CAMPOINTEGER FROM PARADIV"
                      " WHERE PARADIV.ID_DESCRICAO = 'HORARIO_VERAO_ATIVO'");
    consulta.Open();
    // Eof is tested first, so the field is not read when the parameter has no row.
    return !consulta.Eof() && consulta.FieldByName("CAMPOINTEGER").AsInteger() > 0;
}

void TFusoHorarioDao::gravaUltimaDataHoraSefaz(const std::string& data, const std::string& hora) {
    // Only the date is checked; the time is bound further down as the text received.
    std::optional<DateTime> dia = TryStrToDate(data);
    if (!dia) {
        GetLogArquivo().Erro("TFusoHorarioDao", "Data da SEFAZ inválida: \"" + data + "\" (hora \"" + hora +
                                                    "\"); a última data e hora da SEFAZ não foi gravada.");
        return;
    }
    try {
        SqlQuery comando(conexao_,
                         "UPDATE OR INSERT INTO FUSOHORARIO (ID, ULTIMADATA_SEFAZ, ULTIMAHORA_SEFAZ)"
                         " VALUES (:ID, :ULTIMADATA_SEFAZ, :ULTIMAHORA_SEFAZ) MATCHING (ID)");
        // The constant ID together with MATCHING (ID) makes each later call update the same row
        // instead of adding one.
        comando.ParamByName("ID").SetInteger(1);
        comando.ParamByName("ULTIMADATA_SEFAZ").SetDateTime(*dia);
        comando.ParamByName("ULTIMAHORA_SEFAZ").SetString(hora);
        comando.ExecSQL();
    } catch (const std::exception& e) {
        throw Erro(e.what());
    }
}

}  // namespace foundation
