#pragma once
#include <memory>
#include <string>

#include "foundation/pdv/registro_pdv.h"

namespace foundation::pdv {

// The point-of-sale transmission window, while it is open. The emission
// engine only shows progress texts on it.
class TFEnviarNFCE {
public:
    virtual ~TFEnviarNFCE() = default;
    // Shows the text on the window's message label and lets its event loop
    // handle pending events. Never fails.
    virtual void AtualizarMensagem(const std::string& texto) = 0;
};

// The open transmission window, or null (always null in the monitor).
// The window registers itself when it opens and clears this when it closes.
inline std::shared_ptr<TFEnviarNFCE> FEnviarNFCE() { return Registro<TFEnviarNFCE>::Obter(); }
inline void SetFEnviarNFCE(std::shared_ptr<TFEnviarNFCE> janela) { Registro<TFEnviarNFCE>::Definir(std::move(janela)); }

}  // namespace foundation::pdv
