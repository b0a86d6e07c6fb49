#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "devices/printers/biblioteca_impressora.h"

namespace devices {

// The entry points of the Daruma library (DarumaFrameWork.DLL) that the system calls.
class TDarumaNaoFiscal {
public:
    static constexpr const char* kBiblioteca = "DarumaFrameWork.DLL";
    TDarumaNaoFiscal();

    int32_t (*regAlterarValor_Daruma)(const char* chave, const char* valor) = nullptr;
    int32_t (*regVelocidade_DUAL_DarumaFramework)(int32_t velocidade) = nullptr;
    int32_t (*regPortaComunicacao_DUAL_DarumaFramework)(const char* porta) = nullptr;
    int32_t (*iImprimirTexto_DUAL_DarumaFramework)(const char* texto, int32_t tamanho) = nullptr;
    int32_t (*iImprimirBMP_DUAL_DarumaFramework)(const char* arquivo) = nullptr;
    int32_t (*iAcionarGaveta_DUAL_DarumaFramework)() = nullptr;

private:
    TBibliotecaImpressora biblioteca_;
};

// The process-wide Daruma printer: texts carry the library's markup tags.
// Once open, its port stays open until the process ends.
class TDarumaNaoFiscalUtil {
public:
    static TDarumaNaoFiscalUtil& getInstancia();
    static void ReiniciarParaTestes();

    bool abrirPorta();
    bool imprimirTexto(const std::string& texto);
    bool acionarGuilhotina();
    bool imprimirQRCode(int tamanhoModulo, const std::string& texto);
    bool imprimirBitmap(const std::string& arquivo);
    bool acionarGaveta();

    TDarumaNaoFiscal& Driver() { return *driver_; }
    bool PortaAberta() const { return portaAberta_; }

private:
    void GarantirPorta();

    bool portaAberta_ = false;
    std::unique_ptr<TDarumaNaoFiscal> driver_;
};

}  // namespace devices
