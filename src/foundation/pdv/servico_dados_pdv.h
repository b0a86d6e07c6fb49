#pragma once
#include <memory>
#include <string>

#include "foundation/pdv/registro_pdv.h"

namespace foundation::pdv {

// A user of the point of sale, owned by whoever looked it up.
class TUsuarioPDV {
public:
    virtual ~TUsuarioPDV() = default;
    // The stored password, in the 3-digit-code scheme of stored credentials.
    virtual std::string GetUsuarioSenha() const = 0;
    virtual bool GetUsuarioGerente() const = 0;
    // Maximum total discount percentage the user may grant.
    virtual double GetUsuarioPercMaxDesconto() const = 0;
};

// The point-of-sale data service of the device layer. Absent in the
// monitor: ServicoDadosPDV() is null there, and callers test for that.
class TServicoDadosPDV {
public:
    virtual ~TServicoDadosPDV() = default;
    // The user of that (trimmed) name, or null when there is none.
    virtual std::unique_ptr<TUsuarioPDV> BuscarUsuario(const std::string& nome) = 0;
};

inline std::shared_ptr<TServicoDadosPDV> ServicoDadosPDV() { return Registro<TServicoDadosPDV>::Obter(); }
inline void SetServicoDadosPDV(std::shared_ptr<TServicoDadosPDV> servico) {
    Registro<TServicoDadosPDV>::Definir(std::move(servico));
}

}  // namespace foundation::pdv
