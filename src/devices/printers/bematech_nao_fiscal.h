#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "devices/printers/biblioteca_impressora.h"

namespace devices {

// The entry points of the Bematech library (MP2032.DLL) that the system calls.
class TBematechNaoFiscal {
public:
    static constexpr const char* kBiblioteca = "MP2032.DLL";
    TBematechNaoFiscal();

    int32_t (*IniciaPorta)(const char* porta) = nullptr;
    int32_t (*FechaPorta)() = nullptr;
    int32_t (*ComandoTX)(const char* bytes, int32_t quantidade) = nullptr;
    int32_t (*Le_Status_Gaveta)() = nullptr;
    int32_t (*EsperaImpressao)() = nullptr;
    int32_t (*ConfiguraModeloImpressora)(int32_t modelo) = nullptr;
    int32_t (*AcionaGuilhotina)(int32_t modo) = nullptr;
    int32_t (*FormataTX)(const char* texto, int32_t tipoLetra, int32_t italico, int32_t sublinhado,
                         int32_t expandido, int32_t negrito) = nullptr;
    int32_t (*ConfiguraCodigoBarras)(int32_t altura, int32_t largura, int32_t posicao, int32_t fonte,
                                     int32_t margem) = nullptr;
    int32_t (*ImprimeCodigoQRCODE)(int32_t correcao, int32_t modulo, int32_t tipo, int32_t versao, int32_t encoding,
                                   const char* texto) = nullptr;
    int32_t (*ImprimeBmpEspecial)(const char* arquivo, int32_t x, int32_t y, int32_t angulo) = nullptr;

private:
    TBibliotecaImpressora biblioteca_;
};

// The process-wide Bematech printer: whether its port is open, and its library.
class TBematechNaoFiscalUtil {
public:
    // The instance (loading the library on first use; a failed load raises
    // and is tried again next time), with an attempt to open the port
    // whenever it is closed.
    static TBematechNaoFiscalUtil& getInstancia();
    // Forgets the instance (tests).
    static void ReiniciarParaTestes();

    bool abrirPorta();
    void fecharPorta();
    // Sends the drawer pulse when the drawer reports it can open; closes the port.
    int acionarGaveta();

    TBematechNaoFiscal& Driver() { return *driver_; }
    bool PortaAberta() const { return portaAberta_; }

    // The library's code of a model text ("MP 4200 TH" is 7).
    static int CodigoModelo(const std::string& modelo);

private:
    bool portaAberta_ = false;
    std::unique_ptr<TBematechNaoFiscal> driver_;
};

}  // namespace devices
