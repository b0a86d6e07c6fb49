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
    campos.tm_isdst = -1;  // the zone's rules decide
    if (std::mktime(&campos) == static_cast<std::time_t>(-1)) return 0;
    return static_cast<int>(campos.tm_gmtoff / 60);
}

DateTime TFusoHorarioBO::AgoraUTC() {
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
