#include "foundation/erp/fuso_horario_bo.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "foundation/database/conexao.h"
#include "foundation/erp/fuso_horario_dao.h"
#include "foundation/util/errors.h"

namespace foundation {

namespace {

template <size_t N>
bool Contem(const std::array<std::string_view, N>& ufs, const std::string& uf) {
    return std::find(ufs.begin(), ufs.end(), uf) != ufs.end();
}

constexpr std::array<std::string_view, 12> kSemHorarioDeVerao = {"AL", "AP", "CE", "BA", "MA", "PA",
                                                                 "PB", "PE", "PI", "RN", "SE", "TO"};
constexpr std::array<std::string_view, 3> kMenosQuatro = {"AM", "RO", "RR"};
constexpr std::array<std::string_view, 9> kSulSudeste = {"DF", "ES", "GO", "MG", "PR", "RJ", "RS", "SC", "SP"};

// 00:00 of the third Sunday of the month of `agora`.
DateTime TerceiroDomingo(const DateTime& agora) {
    int ano = agora.Year(), mes = agora.Month();
    for (int dia = 1; dia <= 7; ++dia) {
        DateTime d = DateTime::FromParts(ano, mes, dia);
        if (d.DayOfWeek() == 1) return d.AddDays(14);
    }
    return DateTime();  // every week has a Sunday
}

// Seconds east of UTC in force at the instant `t` in the machine's zone as
// last set (tzset): localtime_r looks at no file.
std::optional<long> DeslocamentoEm(std::time_t t) {
    std::tm campos{};
    if (!localtime_r(&t, &campos)) return std::nullopt;
    return campos.tm_gmtoff;
}

}  // namespace

TFusoHorarioBO TFusoHorarioBO::getInstancia(SqlConnection* conexao) {
    return TFusoHorarioBO(conexao ? *conexao : TConexao::getInstancia().getConexaoBanco());
}

bool TFusoHorarioBO::DentroDoHorarioDeVerao(const DateTime& agora) {
    if (agora.IsNull()) return false;
    switch (agora.Month()) {
        case 11:
        case 12:
        case 1: return true;
        case 10: return agora >= TerceiroDomingo(agora);
        case 2: return agora <= TerceiroDomingo(agora);
        default: return false;
    }
}

std::string TFusoHorarioBO::getFusoHorarioUF(const std::string& uf) {
    if (Contem(kSemHorarioDeVerao, uf)) return "-03:00";
    if (uf == "AC") return "-05:00";
    if (Contem(kMenosQuatro, uf)) return "-04:00";

    const bool verao = DentroDoHorarioDeVerao(Clock::Now()) && TFusoHorarioDao::getInstancia(conexao_).horarioVeraoAtivo();
    if (Contem(kSulSudeste, uf)) return verao ? "-02:00" : "-03:00";
    return verao ? "-03:00" : "-04:00";
}

std::string TFusoHorarioBO::getFusoHorarioLocal() {
    tzset();
    const long bias = timezone / 60;  // minutes to add to local standard time to get UTC
    const long minutos = (bias < 0 ? -bias : bias) % 1440;
    char texto[16];
    std::snprintf(texto, sizeof texto, "%c%02ld:%02ld", bias > 0 ? '-' : '+', minutos / 60, minutos % 60);
    return texto;
}

std::optional<int> TFusoHorarioBO::MinutosDoFuso(std::string_view texto) {
    const auto digito = [&](size_t i) { return texto[i] >= '0' && texto[i] <= '9'; };
    if (texto.size() != 6 || (texto[0] != '+' && texto[0] != '-') || texto[3] != ':' || !digito(1) || !digito(2) ||
        !digito(4) || !digito(5))
        return std::nullopt;
    const int horas = (texto[1] - '0') * 10 + (texto[2] - '0');
    const int minutos = (texto[4] - '0') * 10 + (texto[5] - '0');
    if (horas > 14 || minutos > 59) return std::nullopt;
    return (texto[0] == '-' ? -1 : 1) * (horas * 60 + minutos);
}

int TFusoHorarioBO::FusoLocalMinutos(const DateTime& local) {
    if (local.IsNull()) return 0;
    const DateTime::Parts p = local.GetParts();
    std::tm campos{};
    campos.tm_year = p.year - 1900;
    campos.tm_mon = p.month - 1;
    campos.tm_mday = p.day;
    campos.tm_hour = p.hour;
    campos.tm_min = p.minute;
    campos.tm_sec = p.second;
    // The wall time read as if it were UTC; the offsets in force a day
    // before and a day after it. mktime would find the same but looks at
    // the zone's file again on every call, and a list asks for many hours.
    const std::time_t comoUtc = timegm(&campos);
    const auto antes = DeslocamentoEm(comoUtc - 86400);
    const auto depois = DeslocamentoEm(comoUtc + 86400);
    if (!antes || !depois) return 0;
    // The offset before a change, if the wall time exists under it (a wall
    // time that comes twice is taken the first time); else the one after
    // (a wall time skipped by the change).
    const auto comAntes = DeslocamentoEm(comoUtc - *antes);
    return static_cast<int>((comAntes && *comAntes == *antes ? *antes : *depois) / 60);
}

DateTime TFusoHorarioBO::AgoraUTC() {
    tzset();  // the machine's zone as it is now: FusoLocalMinutos reads it as last set
    const DateTime agora = Clock::Now();
    return agora.AddMinutes(-FusoLocalMinutos(agora));
}

void TFusoHorarioBO::gravaUltimaDataHoraSefaz(const std::string& data, const std::string& hora) {
    try {
        TFusoHorarioDao::getInstancia(conexao_).gravaUltimaDataHoraSefaz(data, hora);
    } catch (const std::exception& e) {
        throw Erro(e.what());
    }
}

}  // namespace foundation
