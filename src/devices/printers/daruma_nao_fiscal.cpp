/*
 * Drives a Daruma printer through one shared instance, created on first use together with its
 * library driver. Printing calls make sure the port was tried and then go to the library, whose
 * return of 1 means success. The cutter and the QR code have no entry point of their own here:
 * both are written as markup and travel through imprimirTexto, so they share its port handling and
 * result.
 */
#include "devices/printers/daruma_nao_fiscal.h"

#include "devices/base/contexto_pdv.h"

namespace devices {
namespace {

std::unique_ptr<TDarumaNaoFiscalUtil>& Instancia() {
    static std::unique_ptr<TDarumaNaoFiscalUtil> instancia;
    return instancia;
}

}  // namespace

TDarumaNaoFiscal::TDarumaNaoFiscal()
    : biblioteca_(kBiblioteca, {"regAlterarValor_Daruma", "regVelocidade_DUAL_DarumaFramework",
                                "regPortaComunicacao_DUAL_DarumaFramework", "iImprimirTexto_DUAL_DarumaFramework",
                                "iImprimirBMP_DUAL_DarumaFramework", "iAcionarGaveta_DUAL_DarumaFramework"}) {
    biblioteca_.Vincular(regAlterarValor_Daruma, "regAlterarValor_Daruma");
    biblioteca_.Vincular(regVelocidade_DUAL_DarumaFramework, "regVelocidade_DUAL_DarumaFramework");
    biblioteca_.Vincular(regPortaComunicacao_DUAL_DarumaFramework, "regPortaComunicacao_DUAL_DarumaFramework");
    biblioteca_.Vincular(iImprimirTexto_DUAL_DarumaFramework, "iImprimirTexto_DUAL_DarumaFramework");
    biblioteca_.Vincular(iImprimirBMP_DUAL_DarumaFramework, "iImprimirBMP_DUAL_DarumaFramework");
    biblioteca_.Vincular(iAcionarGaveta_DUAL_DarumaFramework, "iAcionarGaveta_DUAL_DarumaFramework");
}

TDarumaNaoFiscalUtil& TDarumaNaoFiscalUtil::getInstancia() {
    auto& instancia = Instancia();
    if (!instancia) {
        // Held locally until the library has loaded, so that a failed load leaves no instance
        // without a driver.
        auto nova = std::make_unique<TDarumaNaoFiscalUtil>();
        nova->driver_ = std::make_unique<TDarumaNaoFiscal>();
        instancia = std::move(nova);
    }
    if (!instancia->portaAberta_) instancia->abrirPorta();
    return *instancia;
}

void TDarumaNaoFiscalUtil::ReiniciarParaTestes() { Instancia().reset(); }

bool TDarumaNaoFiscalUtil::abrirPorta() {
    auto config = ConfigPDV();
    // An open port returns true at once; a missing configuration returns false without touching
    // the library.
    if (!config || portaAberta_) return portaAberta_;
    // The speed is registered before the port is opened.
    driver_->regVelocidade_DUAL_DarumaFramework(38400);
    // The result is kept aside while the setting below is made, and only then recorded in
    // portaAberta_.
    bool aberta = driver_->regPortaComunicacao_DUAL_DarumaFramework(config->PortaImpressora.c_str()) == 1;
    driver_->regAlterarValor_Daruma("DUAL\\ControleAutomatico", "1");
    portaAberta_ = aberta;
    return portaAberta_;
}

void TDarumaNaoFiscalUtil::GarantirPorta() {
    if (!portaAberta_) abrirPorta();
}

bool TDarumaNaoFiscalUtil::imprimirTexto(const std::string& texto) {
    GarantirPorta();
    return driver_->iImprimirTexto_DUAL_DarumaFramework(texto.c_str(), 0) == 1;
}

// Sends an empty pair of cutter tags, so true means that the library accepted the text.
bool TDarumaNaoFiscalUtil::acionarGuilhotina() { return imprimirTexto("<gui></gui>"); }

// The module size is nested inside the QR element, after the content. The text is inserted
// unescaped, so markup inside it would be read as tags; the caller must pass it already in the
// printer's code page.
bool TDarumaNaoFiscalUtil::imprimirQRCode(int tamanhoModulo, const std::string& texto) {
    return imprimirTexto("<ce><qrcode>" + texto + "<lmodulo>" + std::to_string(tamanhoModulo) +
                         "</lmodulo></qrcode></ce>");
}

bool TDarumaNaoFiscalUtil::imprimirBitmap(const std::string& arquivo) {
    GarantirPorta();
    return driver_->iImprimirBMP_DUAL_DarumaFramework(arquivo.c_str()) == 1;
}

bool TDarumaNaoFiscalUtil::acionarGaveta() {
    GarantirPorta();
    return driver_->iAcionarGaveta_DUAL_DarumaFramework() == 1;
}

}  // namespace devices
