#include "emission/flows/contingencia_offline.h"

#include "emission/flows/gravar_ultima_transmissao.h"

namespace emission {

bool AtivarContingenciaOffline(foundation::SqlConnection& /*conexao*/, const std::string& /*codEmpresa*/,
                               const std::string& /*numero*/, const std::string& /*serie*/,
                               const TConfigECF& /*config*/) {
    return false;
}

void HabilitarContingencia(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                           std::string& resultado, const TConfigECF& config, const std::vector<std::string>& numeros,
                           const std::vector<std::string>& series) {
    resultado.clear();
    // Without a note there is nothing to switch or to record.
    if (numeros.empty() || series.empty()) {
        if (config.Contingencia) resultado = "CONTINGENCIA";
        return;
    }
    if (AtivarContingenciaOffline(conexao, codEmpresa, numeros.front(), series.front(), config)) return;
    if (config.Contingencia) resultado = "CONTINGENCIA";
    GravarUltimaTransmissao(conexao, foundation::TIdentidadeNota(codEmpresa, numeros.front(), series.front()),
                            "SEM COMUNICAÇÃO COM A SEFAZ");
}

}  // namespace emission
