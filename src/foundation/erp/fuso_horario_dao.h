#pragma once
#include <string>

namespace foundation {

class SqlConnection;

// The daylight-saving switch (PARADIV "HORARIO_VERAO_ATIVO") and the date
// and time of SEFAZ's last answer (FUSOHORARIO, one row with ID 1). Works
// on the caller's connection; holds nothing else.
class TFusoHorarioDao {
public:
    explicit TFusoHorarioDao(SqlConnection& conexao) : conexao_(conexao) {}
    // The object for the caller's connection (every call gets its own).
    static TFusoHorarioDao getInstancia(SqlConnection& conexao) { return TFusoHorarioDao(conexao); }

    // True when the parameter's row exists with CAMPOINTEGER above 0.
    // Database errors reach the caller.
    bool horarioVeraoAtivo();

    // Stores the date ("dd/mm/yyyy", read as the program reads dates) and
    // the time text of SEFAZ's last answer in the row ID 1, inserting it
    // when missing. A date that is not one is logged and nothing is written. A failure is raised again with
    // the same message.
    void gravaUltimaDataHoraSefaz(const std::string& data, const std::string& hora);

private:
    SqlConnection& conexao_;
};

}  // namespace foundation
