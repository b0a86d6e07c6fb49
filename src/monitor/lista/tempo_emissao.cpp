#include "monitor/lista/tempo_emissao.h"

#include <exception>

#include "emission/xml/data_hora_utc.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/erp/fuso_horario_bo.h"
#include "foundation/util/date_format.h"
#include "foundation/util/texto.h"

namespace monitor {

foundation::DateTime MomentoEmissao(const foundation::DateTime& dia, std::string_view hora) {
    if (dia.IsNull()) return {};
    const foundation::DateTime data = dia.DateOnly();
    const std::string texto = foundation::Trim(hora);
    if (texto.empty()) return data;
    const auto lida = foundation::TryStrToTime(texto);
    if (!lida) return data;
    return data.AddMilliseconds(lida->MillisecondsSince(lida->DateOnly()));
}

foundation::DateTime AgoraNaFilial(foundation::SqlConnection& conexao, const std::string& filial) {
    try {
        const std::string uf = foundation::Trim(emission::TClassGerarXmlNfe::EstadoFilial(conexao, filial));
        if (!uf.empty()) {
            using foundation::TFusoHorarioBO;
            if (const auto deslocamento = TFusoHorarioBO::MinutosDoFuso(emission::DeslocamentoUTC(uf, conexao)))
                return TFusoHorarioBO::AgoraUTC().AddMinutes(*deslocamento);
        }
    } catch (const std::exception&) {
        // The list and the alert go on with the machine's zone.
    }
    return foundation::Clock::Now();
}

std::optional<double> TempoDesdeEmissao(std::string_view dataHora, const foundation::DateTime& agora) {
    const auto momento = foundation::TryStrToDateTime(dataHora);
    if (!momento) return std::nullopt;
    return TempoDesdeEmissao(*momento, agora);
}

std::optional<double> TempoDesdeEmissao(const foundation::DateTime& momento, const foundation::DateTime& agora) {
    if (momento.IsNull()) return std::nullopt;
    return static_cast<double>(agora.MillisecondsSince(momento)) / 86400000.0;
}

}  // namespace monitor
