#pragma once
#include <memory>
#include <string>

#include "foundation/pdv/registro_pdv.h"

namespace foundation::pdv {

// The point-of-sale configuration of the device layer, as far as the
// foundation reads it. The monitor never fills it: ConfiguracaoPDV() is
// null there, and every caller tests for that.
class TConfiguracaoPDV {
public:
    virtual ~TConfiguracaoPDV() = default;
    // Connection of the point-of-sale worker threads.
    virtual std::string CaminhoBanco() const = 0;
    virtual std::string UsuarioBanco() const = 0;
    virtual std::string SenhaBanco() const = 0;
    // Whether texts go to the device log.
    virtual bool LogHabilitado() const = 0;
    // The supervisor's release password.
    virtual std::string SenhaLiberacao() const = 0;
};

inline std::shared_ptr<TConfiguracaoPDV> ConfiguracaoPDV() { return Registro<TConfiguracaoPDV>::Obter(); }
inline void SetConfiguracaoPDV(std::shared_ptr<TConfiguracaoPDV> configuracao) {
    Registro<TConfiguracaoPDV>::Definir(std::move(configuracao));
}

}  // namespace foundation::pdv
