#pragma once
#include <memory>

#include "devices/base/mensagem_padrao.h"

// The point-of-sale emission of an NFC-e is TControleNFCe::EmitirNFCe
// (emitir_nfce.cpp); this header holds what it needs beyond the device.
namespace devices {

// The point of sale's main window with its status banner; empty unless the
// point of sale registered it (never in the monitor).
std::shared_ptr<TJanelaPDV> JanelaPDV();
void SetJanelaPDV(std::shared_ptr<TJanelaPDV> janela);

inline constexpr const char* kSemContingenciaOffline =
    "Não foi possível transmitir a NFC-e e o sistema não está configurado para transmissão em contingência "
    "offline.";

}  // namespace devices
