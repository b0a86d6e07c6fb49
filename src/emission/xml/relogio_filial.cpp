/*
 * Puts times on a branch's wall clock. DaFilial turns the offset of the branch's state into
 * minutes; when no offset is held, Agora gives the machine's own time and DaMaquina returns its
 * argument unchanged.
 */
#include "emission/xml/relogio_filial.h"

#include <exception>

#include "emission/xml/data_hora_utc.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/erp/fuso_horario_bo.h"
#include "foundation/util/texto.h"

namespace emission {

RelogioFilial RelogioFilial::DaFilial(foundation::SqlConnection& conexao, const std::string& codEmpresa) {
    try {
        const std::string uf = foundation::Trim(TClassGerarXmlNfe::EstadoFilial(conexao, codEmpresa));
        if (!uf.empty()) return RelogioFilial(foundation::TFusoHorarioBO::MinutosDoFuso(DeslocamentoUTC(uf, conexao)));
    } catch (const std::exception&) {
        // What shows the times goes on with the machine's zone.
    }
    return RelogioFilial();
}

foundation::DateTime RelogioFilial::Agora() const {
    if (!deslocamento_) return foundation::Clock::Now();
    return foundation::TFusoHorarioBO::AgoraUTC().AddMinutes(*deslocamento_);
}

foundation::DateTime RelogioFilial::DaMaquina(const foundation::DateTime& local) const {
    if (!deslocamento_ || local.IsNull()) return local;
    // The difference between the two offsets moves the time: with the branch at -240 and the
    // machine at -180, -60 minutes are added and 10:00 becomes 09:00.
    return local.AddMinutes(*deslocamento_ - FusoDaMaquina(local));
}

int RelogioFilial::FusoDaMaquina(const foundation::DateTime& local) const {
    constexpr int64_t kHora = 3600000;
    // Ticks count milliseconds, so times within the same hour share one key.
    const int64_t hora = local.Ticks() / kHora;
    const auto [posicao, nova] = fusoPorHora_.try_emplace(hora, 0);
    if (nova) posicao->second = foundation::TFusoHorarioBO::FusoLocalMinutos(local);
    return posicao->second;
}

}  // namespace emission
