#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "devices/printers/biblioteca_impressora.h"

namespace devices {

// The entry points of the CIS library (miniImpressorasCIS.DLL) that the system calls.
class TCISNaoFiscal {
public:
    static constexpr const char* kBiblioteca = "miniImpressorasCIS.DLL";
    TCISNaoFiscal();

    int32_t (*CIS_ConfiguraTaxaSerial)(int32_t taxa) = nullptr;
    int32_t (*CIS_IniciaPorta)(const char* porta) = nullptr;
    int32_t (*CIS_FechaPorta)() = nullptr;
    int32_t (*CIS_ImprimeTexto)(const char* texto) = nullptr;
    int32_t (*CIS_AcionaGuilhotina)(int32_t modo) = nullptr;
    int32_t (*CIS_FormataTX)(const char* texto, int32_t tipoLetra, int32_t italico, int32_t sublinhado,
                             int32_t expandido, int32_t negrito) = nullptr;
    int32_t (*CIS_ComandoTX)(const char* bytes, int32_t quantidade) = nullptr;
    int32_t (*CIS_ConfiguraCodigoBarras)(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) = nullptr;
    int32_t (*CIS_ImprimeCodigoBarrasQRCODE)(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                             const char* texto) = nullptr;
    int32_t (*CIS_ImprimeBitmap)(const char* arquivo) = nullptr;
    int32_t (*CIS_AcionaGaveta)() = nullptr;
    int32_t (*CIS_ConfigurarGuilhotina)(int32_t habilitar, int32_t linhas) = nullptr;

private:
    TBibliotecaImpressora biblioteca_;
};

// The process-wide CIS printer. Every printing operation opens the port
// first when it is closed, then makes its call whatever the outcome.
class TCISNaoFiscalUtil {
public:
    static TCISNaoFiscalUtil& getInstancia();
    static void ReiniciarParaTestes();

    bool abrirPorta();
    void fecharPorta();
    bool acionarGuilhotina(int modo, int linhas);
    // The formatted text, or the plain text when the printer refuses the formatting.
    bool imprimirTextoFormatado(const std::string& texto, int tipoLetra, int italico, int sublinhado, int expandido,
                                int negrito);
    // Raw bytes, passed by their count (they may hold NUL).
    bool enviarComando(const std::string& bytes, int quantidade);
    // n + 1 line feeds; none for a negative n.
    void avancarLinhas(int n);
    bool configurarCodigoBarras(int a, int b, int c, int d, int e);
    bool imprimirQRCode(int a, int b, int c, int d, int e, const std::string& texto);
    bool imprimirBitmap(const std::string& arquivo);
    bool acionarGaveta();

    TCISNaoFiscal& Driver() { return *driver_; }
    bool PortaAberta() const { return portaAberta_; }

private:
    void GarantirPorta();

    bool portaAberta_ = false;
    std::unique_ptr<TCISNaoFiscal> driver_;
};

}  // namespace devices
