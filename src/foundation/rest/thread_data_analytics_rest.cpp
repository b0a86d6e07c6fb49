#include "foundation/rest/thread_data_analytics_rest.h"

#include <nlohmann/json.hpp>

#include <thread>

#include "foundation/rest/rest_builder.h"
#include "foundation/session/sessao.h"

namespace foundation {
namespace {

// The analytics service's address and header: not configured in this program.
const std::string kUrlBaseAnalytics;
const std::string kCabecalhoAnalytics;

constexpr const char* kVersaoPrograma = "v.29.07vi0";
constexpr const char* kUnitNaoInformada = "Unit não informada";
constexpr const char* kLinha = "  \r\n";

// A JSON string: quotes, backslashes and control characters escaped, so a
// caption or a branch name never breaks the record.
std::string Texto(const std::string& valor) {
    return nlohmann::json(valor).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Membro(const char* nome, const std::string& valor, bool ultimo = false) {
    return std::string("  \"") + nome + "\": " + Texto(valor) + (ultimo ? "" : ",") + kLinha;
}

// "00.000.000/0000-00" for a CNPJ, "000.000.000-00" for shorter numbers.
std::string MascaraCpfCnpj(const std::string& numero) {
    const std::string mascara = numero.size() < 12 ? "000.000.000-00" : "00.000.000/0000-00";
    std::string r;
    size_t i = 0;
    for (char m : mascara) {
        if (m == '0') {
            if (i < numero.size()) r += numero[i++];
            else r += ' ';
        } else {
            r += m;
        }
    }
    return r;
}

const char* Rota(int selecao) {
    switch (selecao) {
        case 0: return "/rotina";
        default: return "";
    }
}

}  // namespace

std::string TThreadDataAnalyticsRest::MontarJson(const std::string& caption) {
    TSessao& sessao = TSessao::getInstancia();
    std::shared_ptr<const TFiliais> filial = sessao.getFilialLogada();
    std::string json = std::string("{") + kLinha;
    json += Membro("nomeUsuario", sessao.getNomeComputador());
    json += Membro("unit", kUnitNaoInformada);
    json += Membro("rotina", caption);
    json += Membro("cnpj", MascaraCpfCnpj(filial->Cgc));
    json += Membro("nomeCnpj", filial->Nomeempresa);
    json += Membro("versao", kVersaoPrograma, true);
    json += "}";
    return json;
}

void TThreadDataAnalyticsRest::Executar(int rota, const std::string& json) {
    try {
        TRESTBuilder()
            .comMetodo(2)
            .comUrlBase(kUrlBaseAnalytics)
            .comRota(Rota(rota))
            .comCorpo(json)
            .comCabecalho(kCabecalhoAnalytics)
            .construir()
            ->executa();
    } catch (...) {
        // The usage record never disturbs the program.
    }
}

void TThreadDataAnalyticsRest::RegistrarRotina(const std::string& caption) {
    try {
        std::string json = MontarJson(caption);
        std::thread([json = std::move(json)] { Executar(0, json); }).detach();
    } catch (...) {
        // No logged branch yet, or no thread: no record.
    }
}

}  // namespace foundation
