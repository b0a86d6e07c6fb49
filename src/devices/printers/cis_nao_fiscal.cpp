/*
 * Drives a CIS printer through function pointers bound to the maker's library, with one shared
 * instance that remembers whether the port is open. getInstancia builds the wrapper and its driver
 * together, and no other code here sets driver_, so the methods must be reached through it. Calls
 * then pass through GarantirPorta to the library, where a return of 1 is read as success and
 * becomes true.
 */
#include "devices/printers/cis_nao_fiscal.h"

#include "devices/base/contexto_pdv.h"

namespace devices {
namespace {

std::unique_ptr<TCISNaoFiscalUtil>& Instancia() {
    static std::unique_ptr<TCISNaoFiscalUtil> instancia;
    return instancia;
}

// A brace list has no terminating NUL, so sizeof is exactly the 3 bytes to send; a string literal
// would add a fourth.
constexpr char kEspacamento[] = {'\x1B', '\x33', '\x0B'};  // line spacing of 11 dots

}  // namespace

// Each name stands both in the list, which makes the load fail if it is absent, and in a Vincular
// call, which raises for a name not in the list. A new entry point needs both.
TCISNaoFiscal::TCISNaoFiscal()
    : biblioteca_(kBiblioteca,
                  {"CIS_ConfiguraTaxaSerial", "CIS_IniciaPorta", "CIS_FechaPorta", "CIS_ImprimeTexto",
                   "CIS_AcionaGuilhotina", "CIS_FormataTX", "CIS_ComandoTX", "CIS_ConfiguraCodigoBarras",
                   "CIS_ImprimeCodigoBarrasQRCODE", "CIS_ImprimeBitmap", "CIS_AcionaGaveta",
                   "CIS_ConfigurarGuilhotina"}) {
    biblioteca_.Vincular(CIS_ConfiguraTaxaSerial, "CIS_ConfiguraTaxaSerial");
    biblioteca_.Vincular(CIS_IniciaPorta, "CIS_IniciaPorta");
    biblioteca_.Vincular(CIS_FechaPorta, "CIS_FechaPorta");
    biblioteca_.Vincular(CIS_ImprimeTexto, "CIS_ImprimeTexto");
    biblioteca_.Vincular(CIS_AcionaGuilhotina, "CIS_AcionaGuilhotina");
    biblioteca_.Vincular(CIS_FormataTX, "CIS_FormataTX");
    biblioteca_.Vincular(CIS_ComandoTX, "CIS_ComandoTX");
    biblioteca_.Vincular(CIS_ConfiguraCodigoBarras, "CIS_ConfiguraCodigoBarras");
    biblioteca_.Vincular(CIS_ImprimeCodigoBarrasQRCODE, "CIS_ImprimeCodigoBarrasQRCODE");
    biblioteca_.Vincular(CIS_ImprimeBitmap, "CIS_ImprimeBitmap");
    biblioteca_.Vincular(CIS_AcionaGaveta, "CIS_AcionaGaveta");
    biblioteca_.Vincular(CIS_ConfigurarGuilhotina, "CIS_ConfigurarGuilhotina");
}

TCISNaoFiscalUtil& TCISNaoFiscalUtil::getInstancia() {
    auto& instancia = Instancia();
    if (!instancia) {
        // The pair is completed in a local first: if loading the library raises, the shared
        // pointer stays empty and the next call starts over.
        auto nova = std::make_unique<TCISNaoFiscalUtil>();
        nova->driver_ = std::make_unique<TCISNaoFiscal>();
        instancia = std::move(nova);
    }
    if (!instancia->portaAberta_) instancia->abrirPorta();
    return *instancia;
}

// Destroys the instance, so references obtained earlier from getInstancia dangle; the next call
// builds a new one that starts with its port marked closed.
void TCISNaoFiscalUtil::ReiniciarParaTestes() { Instancia().reset(); }

bool TCISNaoFiscalUtil::abrirPorta() {
    auto config = ConfigPDV();
    // Without a configuration there is no port name to open, so the answer is false; an open port
    // is not opened twice.
    if (!config || portaAberta_) return portaAberta_;
    // The serial rate is set before the port is opened.
    driver_->CIS_ConfiguraTaxaSerial(19200);
    portaAberta_ = driver_->CIS_IniciaPorta(config->PortaImpressora.c_str()) == 1;
    driver_->CIS_ComandoTX(kEspacamento, sizeof kEspacamento);
    return portaAberta_;
}

void TCISNaoFiscalUtil::fecharPorta() {
    driver_->CIS_FechaPorta();
    portaAberta_ = false;
}

void TCISNaoFiscalUtil::GarantirPorta() {
    if (!portaAberta_) abrirPorta();
}

bool TCISNaoFiscalUtil::acionarGuilhotina(int modo, int linhas) {
    GarantirPorta();
    driver_->CIS_ConfigurarGuilhotina(1, linhas);
    return driver_->CIS_AcionaGuilhotina(modo) == 1;
}

bool TCISNaoFiscalUtil::imprimirTextoFormatado(const std::string& texto, int tipoLetra, int italico, int sublinhado,
                                               int expandido, int negrito) {
    GarantirPorta();
    // Success ends here, so the text is not printed a second time by the plain call below.
    if (driver_->CIS_FormataTX(texto.c_str(), tipoLetra, italico, sublinhado, expandido, negrito) == 1) return true;
    return driver_->CIS_ImprimeTexto(texto.c_str()) == 1;
}

bool TCISNaoFiscalUtil::enviarComando(const std::string& bytes, int quantidade) {
    GarantirPorta();
    // Keeps the library from reading past the buffer: a count of 5 for a text of 2 bytes becomes
    // 2.
    if (quantidade > static_cast<int>(bytes.size())) quantidade = static_cast<int>(bytes.size());
    return driver_->CIS_ComandoTX(bytes.data(), quantidade) == 1;
}

void TCISNaoFiscalUtil::avancarLinhas(int n) {
    // The bound is inclusive: n = 2 runs for 0, 1 and 2 and sends three separate one-byte
    // commands.
    for (int i = 0; i <= n; ++i) enviarComando("\n", 1);
}

bool TCISNaoFiscalUtil::configurarCodigoBarras(int a, int b, int c, int d, int e) {
    GarantirPorta();
    return driver_->CIS_ConfiguraCodigoBarras(a, b, c, d, e) == 1;
}

bool TCISNaoFiscalUtil::imprimirQRCode(int a, int b, int c, int d, int e, const std::string& texto) {
    GarantirPorta();
    return driver_->CIS_ImprimeCodigoBarrasQRCODE(a, b, c, d, e, texto.c_str()) == 1;
}

bool TCISNaoFiscalUtil::imprimirBitmap(const std::string& arquivo) {
    GarantirPorta();
    return driver_->CIS_ImprimeBitmap(arquivo.c_str()) == 1;
}

bool TCISNaoFiscalUtil::acionarGaveta() {
    GarantirPorta();
    return driver_->CIS_AcionaGaveta() == 1;
}

}  // namespace devices
