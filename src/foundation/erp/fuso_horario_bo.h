#pragma once
#include <string>

#include "foundation/util/date_time.h"

namespace foundation {

class SqlConnection;

// UTC offsets of the note's date-times ("-03:00": sign, hours, colon,
// minutes) and the record of SEFAZ's last date and time. Works on the
// caller's connection; holds nothing else.
class TFusoHorarioBO {
public:
    explicit TFusoHorarioBO(SqlConnection& conexao) : conexao_(conexao) {}
    // The object for the caller's connection (every call gets its own).
    static TFusoHorarioBO getInstancia(SqlConnection& conexao) { return TFusoHorarioBO(conexao); }
    // The same; null: the calling thread's shared connection (TConexao).
    static TFusoHorarioBO getInstancia(SqlConnection* conexao);

    // The offset of a state (abbreviation compared exactly, upper case).
    // The southern and central-west states, and any other text (MT, MS,
    // unknown, empty), move one hour forward inside the daylight-saving
    // window while PARADIV "HORARIO_VERAO_ATIVO" is on; the parameter is
    // read only inside the window. Database errors reach the caller.
    std::string getFusoHorarioUF(const std::string& uf);

    // The standard offset of the machine's time zone (TZ): UTC-3 gives
    // "-03:00", UTC "+00:00"; daylight saving of the zone is not applied.
    static std::string getFusoHorarioLocal();

    // Stores SEFAZ's date ("dd/mm/yyyy") and time ("hh:mm:ss").
    void gravaUltimaDataHoraSefaz(const std::string& data, const std::string& hora);

    // The daylight-saving window of the old Brazilian rule: from 00:00 of
    // the third Sunday of October to 00:00 of the third Sunday of February.
    static bool DentroDoHorarioDeVerao(const DateTime& agora);

private:
    SqlConnection& conexao_;
};

}  // namespace foundation
