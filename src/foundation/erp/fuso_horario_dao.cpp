#include "foundation/erp/fuso_horario_dao.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/util/date_time.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace foundation {

namespace {

// "d/m/yyyy" with one or two digits for day and month, blanks around.
std::optional<DateTime> LerData(std::string_view data) {
    const std::string texto = Trim(data);
    int partes[3] = {0, 0, 0};
    size_t digitos[3] = {0, 0, 0};
    size_t parte = 0;
    for (char c : texto) {
        if (c == '/') {
            if (++parte > 2) return std::nullopt;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            if (++digitos[parte] > 4) return std::nullopt;
            partes[parte] = partes[parte] * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    if (parte != 2 || digitos[0] < 1 || digitos[0] > 2 || digitos[1] < 1 || digitos[1] > 2 || digitos[2] != 4)
        return std::nullopt;
    if (!DateTime::IsValid(partes[2], partes[1], partes[0])) return std::nullopt;
    return DateTime::FromParts(partes[2], partes[1], partes[0]);
}

}  // namespace

bool TFusoHorarioDao::horarioVeraoAtivo() {
    SqlQuery consulta(conexao_,
                      "SELECT PARADIV.CAMPOINTEGER FROM PARADIV"
                      " WHERE PARADIV.ID_DESCRICAO = 'HORARIO_VERAO_ATIVO'");
    consulta.Open();
    return !consulta.Eof() && consulta.FieldByName("CAMPOINTEGER").AsInteger() > 0;
}

void TFusoHorarioDao::gravaUltimaDataHoraSefaz(const std::string& data, const std::string& hora) {
    std::optional<DateTime> dia = LerData(data);
    if (!dia) {
        GetLogArquivo().Erro("TFusoHorarioDao", "Data da SEFAZ inválida: \"" + data + "\" (hora \"" + hora +
                                                    "\"); a última data e hora da SEFAZ não foi gravada.");
        return;
    }
    try {
        SqlQuery comando(conexao_,
                         "UPDATE OR INSERT INTO FUSOHORARIO (ID, ULTIMADATA_SEFAZ, ULTIMAHORA_SEFAZ)"
                         " VALUES (:ID, :ULTIMADATA_SEFAZ, :ULTIMAHORA_SEFAZ) MATCHING (ID)");
        comando.ParamByName("ID").SetInteger(1);
        comando.ParamByName("ULTIMADATA_SEFAZ").SetDateTime(*dia);
        comando.ParamByName("ULTIMAHORA_SEFAZ").SetString(hora);
        comando.ExecSQL();
    } catch (const std::exception& e) {
        throw Erro(e.what());
    }
}

}  // namespace foundation
