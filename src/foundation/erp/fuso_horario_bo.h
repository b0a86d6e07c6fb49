#pragma once
#include <optional>
#include <string>
#include <string_view>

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

    // Minutes east of UTC of an offset written as above ("-03:00" gives
    // -180); nullopt for any other text.
    static std::optional<int> MinutosDoFuso(std::string_view texto);
    // The machine's UTC offset, in minutes east of UTC, in force at a local
    // wall time (its daylight saving included; a wall time that comes twice
    // is taken the first time, one that is skipped takes the offset after),
    // in the zone as last set (tzset, which AgoraUTC calls): it asks the
    // system nothing.
    static int FusoLocalMinutos(const DateTime& local);
    // The current instant as a UTC date and time: Clock::Now() taken out
    // of the machine's zone. An age is the time between two instants: to
    // compare with a time of another zone, move both to one zone.
    static DateTime AgoraUTC();

    // Stores SEFAZ's date ("dd/mm/yyyy") and time ("hh:mm:ss").
    void gravaUltimaDataHoraSefaz(const std::string& data, const std::string& hora);

    // The daylight-saving window of the old Brazilian rule: from 00:00 of
    // the third Sunday of October to 00:00 of the third Sunday of February.
    static bool DentroDoHorarioDeVerao(const DateTime& agora);

private:
    SqlConnection& conexao_;
};

}  // namespace foundation
