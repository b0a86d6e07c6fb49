#pragma once
#include <functional>
#include <memory>
#include <string>

#include "foundation/pdv/registro_pdv.h"

namespace foundation::pdv {

// The QR-code text of an NFC-e as the point-of-sale NFC-e device object
// builds it: (signed XML text, company code, note number, series, access
// key, CSC identifier, CSC, QR base address) -> QR-code text. The
// function is registered by whoever provides it; empty when nobody did.
using MontarUrlQRCodeFn =
    std::function<std::string(const std::string& xmlAssinado, const std::string& codEmpresa, int numeroNota,
                              const std::string& serie, const std::string& chaveAcesso, const std::string& idToken,
                              const std::string& csc, const std::string& urlBase)>;

struct TControleNFCe {
    MontarUrlQRCodeFn MontarUrlQRCode;
};

// The registered QR-code builder, or an empty function.
inline MontarUrlQRCodeFn MontarUrlQRCode() {
    auto controle = Registro<TControleNFCe>::Obter();
    return controle ? controle->MontarUrlQRCode : MontarUrlQRCodeFn();
}
inline void SetMontarUrlQRCode(MontarUrlQRCodeFn fn) {
    Registro<TControleNFCe>::Definir(fn ? std::make_shared<TControleNFCe>(TControleNFCe{std::move(fn)}) : nullptr);
}

}  // namespace foundation::pdv
