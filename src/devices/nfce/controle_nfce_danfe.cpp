#include "devices/nfce/controle_nfce.h"

namespace devices {

bool TControleNFCe::LiberarDanfe() { return true; }

bool TControleNFCe::ImprimirDanfe(foundation::SqlConnection&, const std::string& codEmpresa,
                                  const std::string& numeroNota, const std::string& serie, const std::string&, bool,
                                  bool, bool, bool, bool) {
    DefinirNotaImpressa(codEmpresa, numeroNota, serie);
    return false;
}

}  // namespace devices
