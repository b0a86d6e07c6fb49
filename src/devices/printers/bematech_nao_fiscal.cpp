/*
 * Opens the receipt printer's port, prepares the printer and pulses the cash drawer through
 * library functions bound by name. One shared instance owns the driver, and portaAberta_ records
 * whether its port is open. getInstancia creates the instance at first use and tries to open the
 * port whenever it is closed. A drawer operation ends by closing the port, so the next
 * getInstancia opens and prepares it again.
 */
#include "devices/printers/bematech_nao_fiscal.h"

#include "devices/base/contexto_pdv.h"

namespace devices {
namespace {

std::unique_ptr<TBematechNaoFiscalUtil>& Instancia() {
    static std::unique_ptr<TBematechNaoFiscalUtil> instancia;
    return instancia;
}

// Code page 1252 and the font table; then a line spacing of 11 dots.
constexpr char kPreparacao[] = {'\x1D', '\xF9', '\x20', '\x00', '\x1B', '\x74', '\x08'};
constexpr char kEspacamento[] = {'\x1B', '\x33', '\x0B'};
constexpr char kPulsoGaveta[] = {'\x1B', '\x76', '\x8C'};

}  // namespace

// The eleven names listed here are the ones bound below; each string has to match the member it is
// bound to.
TBematechNaoFiscal::TBematechNaoFiscal()
    : biblioteca_(kBiblioteca, {"IniciaPorta", "FechaPorta", "ComandoTX", "Le_Status_Gaveta", "EsperaImpressao",
                                "ConfiguraModeloImpressora", "AcionaGuilhotina", "FormataTX", "ConfiguraCodigoBarras",
                                "ImprimeCodigoQRCODE", "ImprimeBmpEspecial"}) {
    biblioteca_.Vincular(IniciaPorta, "IniciaPorta");
    biblioteca_.Vincular(FechaPorta, "FechaPorta");
    biblioteca_.Vincular(ComandoTX, "ComandoTX");
    biblioteca_.Vincular(Le_Status_Gaveta, "Le_Status_Gaveta");
    biblioteca_.Vincular(EsperaImpressao, "EsperaImpressao");
    biblioteca_.Vincular(ConfiguraModeloImpressora, "ConfiguraModeloImpressora");
    biblioteca_.Vincular(AcionaGuilhotina, "AcionaGuilhotina");
    biblioteca_.Vincular(FormataTX, "FormataTX");
    biblioteca_.Vincular(ConfiguraCodigoBarras, "ConfiguraCodigoBarras");
    biblioteca_.Vincular(ImprimeCodigoQRCODE, "ImprimeCodigoQRCODE");
    biblioteca_.Vincular(ImprimeBmpEspecial, "ImprimeBmpEspecial");
}

TBematechNaoFiscalUtil& TBematechNaoFiscalUtil::getInstancia() {
    auto& instancia = Instancia();
    if (!instancia) {
        // Built in a local first: if the driver's constructor throws, the shared slot stays empty
        // and the next call tries again.
        auto nova = std::make_unique<TBematechNaoFiscalUtil>();
        nova->driver_ = std::make_unique<TBematechNaoFiscal>();
        instancia = std::move(nova);
    }
    // The instance is returned whether or not the port could be opened.
    if (!instancia->portaAberta_) instancia->abrirPorta();
    return *instancia;
}

// References obtained earlier from getInstancia are invalid after this.
void TBematechNaoFiscalUtil::ReiniciarParaTestes() { Instancia().reset(); }

int TBematechNaoFiscalUtil::CodigoModelo(const std::string& modelo) {
    // Names are compared exactly, case and spaces included: "MP 2500 TH" gives 8, but "mp 2500 th"
    // falls through to 7.
    if (modelo == "MP 20 TH" || modelo == "MP 2000 CI" || modelo == "MP 2000 TH" || modelo == "MP 2100 TH") return 0;
    if (modelo == "MP 20 CI" || modelo == "MP 20 MI") return 1;
    if (modelo == "MP 4000 TH") return 5;
    if (modelo == "MP 2500 TH") return 8;
    // "MP 4200 TH", "MP 100S TH" and any model the table does not know: the current line's code.
    return 7;
}

bool TBematechNaoFiscalUtil::abrirPorta() {
    auto config = ConfigPDV();
    // An open port returns true at once, so the preparation is sent once per opening; without a
    // configuration nothing is sent.
    if (!config || portaAberta_) return portaAberta_;
    driver_->ConfiguraModeloImpressora(CodigoModelo(config->ModeloImpressora));
    if (driver_->IniciaPorta(config->PortaImpressora.c_str()) != 1) return false;
    portaAberta_ = true;
    // The sequence holds a zero byte in fourth place, so its length must come from sizeof, which
    // gives 7; a string length would stop at 3.
    driver_->ComandoTX(kPreparacao, sizeof kPreparacao);
    driver_->ComandoTX(kEspacamento, sizeof kEspacamento);
    return true;
}

void TBematechNaoFiscalUtil::fecharPorta() {
    driver_->FechaPorta();
    portaAberta_ = false;
}

int TBematechNaoFiscalUtil::acionarGaveta() {
    // The destructor closes the port on each way out, exceptions included, and after the return
    // value is computed, so the pulse is sent first.
    struct Fechar {
        TBematechNaoFiscalUtil& util;
        ~Fechar() { util.fecharPorta(); }
    } fechar{*this};
    abrirPorta();
    int status = driver_->Le_Status_Gaveta();
    auto config = ConfigPDV();
    // With the rule "S" a status of 1 counts as 2, so both readings fire the drawer; without it 2
    // alone does.
    if (config && config->RegraStatusGaveta == "S" && status == 1) status = 2;
    // Zero here means that no pulse was sent; otherwise the caller gets the library's own code.
    if (status != 2) return 0;
    return driver_->ComandoTX(kPulsoGaveta, sizeof kPulsoGaveta);
}

}  // namespace devices
