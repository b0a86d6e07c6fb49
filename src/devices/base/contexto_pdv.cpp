/*
 * Gives the devices access to the shared point-of-sale objects. Configuration and data module are
 * kept in the foundation's own slots and cast back to the device types on reading, while the other
 * four go through Registro, keyed by type. The helpers at the end read through these getters and
 * accept an empty reference.
 */
#include "devices/base/contexto_pdv.h"

namespace devices {

using foundation::pdv::Registro;

// Null both when nothing is set and when the foundation holds a configuration of another type, so
// callers test one condition.
std::shared_ptr<TConfigPDV> ConfigPDV() {
    return std::dynamic_pointer_cast<TConfigPDV>(foundation::pdv::ConfiguracaoPDV());
}
void SetConfigPDV(std::shared_ptr<TConfigPDV> config) { foundation::pdv::SetConfiguracaoPDV(std::move(config)); }

std::shared_ptr<TZynImp> DispositivoPDV() { return Registro<TZynImp>::Obter(); }
void SetDispositivoPDV(std::shared_ptr<TZynImp> dispositivo) { Registro<TZynImp>::Definir(std::move(dispositivo)); }

std::shared_ptr<TDmPDV> DmPDV() { return std::dynamic_pointer_cast<TDmPDV>(foundation::pdv::ServicoDadosPDV()); }
void SetDmPDV(std::shared_ptr<TDmPDV> dm) { foundation::pdv::SetServicoDadosPDV(std::move(dm)); }

std::shared_ptr<TFilialPDV> FilialPDV() { return Registro<TFilialPDV>::Obter(); }
void SetFilialPDV(std::shared_ptr<TFilialPDV> filial) { Registro<TFilialPDV>::Definir(std::move(filial)); }

std::shared_ptr<TEstadoPDV> EstadoPDV() { return Registro<TEstadoPDV>::Obter(); }
void SetEstadoPDV(std::shared_ptr<TEstadoPDV> estado) { Registro<TEstadoPDV>::Definir(std::move(estado)); }

std::shared_ptr<TIndicadorPDV> IndicadorPDV() { return Registro<TIndicadorPDV>::Obter(); }
void SetIndicadorPDV(std::shared_ptr<TIndicadorPDV> indicador) { Registro<TIndicadorPDV>::Definir(std::move(indicador)); }

bool ModoDemo() {
    auto estado = EstadoPDV();
    return estado && estado->ModoDemo;
}

// Without a configuration the caller's string is cleared, so no earlier value survives.
void CodigoEmpresaPDV(std::string& codigo) {
    auto config = ConfigPDV();
    codigo = config ? config->CodEmpresa : std::string();
}

bool OpcaoPDVAtiva() {
    auto config = ConfigPDV();
    return config && (config->OpcaoRespostaMFE || config->OpcaoImpressoraRelatorio || config->OpcaoAdicional1 ||
                      config->OpcaoAdicional2);
}

// Emptying the configuration and data module here empties them for the foundation too.
void LimparContextoPDV() {
    SetConfigPDV(nullptr);
    SetDispositivoPDV(nullptr);
    SetDmPDV(nullptr);
    SetFilialPDV(nullptr);
    SetEstadoPDV(nullptr);
    SetIndicadorPDV(nullptr);
}

}  // namespace devices
