// ctest-label: monitor-run
// ctest-needs: firebird
// The monitor program's window while an operation waits on the signer: a
// person ticks a row and presses "Transmitir" with the pointer and the
// keyboard (XTEST, input as from the devices), and while that run waits
// for SEFAZ's answer (a wait that keeps the window alive) ticks more rows
// and presses "Regerar XML", "Configurar" and "Transmitir": nothing starts
// inside the wait (the signer is called by nobody else, no dialog opens,
// the buttons stay off).
#include "monitor/e2e/loja_e2e.h"
#include "monitor/e2e/tela_x.h"

using namespace teste2e;

namespace {

constexpr int kMinutoMs = 1000;
constexpr int kEsperaSegundos = 60;  // the run's wait for the submission's answer

// Points of the window (881 x 604, fixed, at the screen's corner without a
// window manager): the grid's first rows (the demo's waiting notes, newest
// first) and the buttons of the bottom line.
constexpr int kLinhaX = 200;
constexpr int kLinha1Y = 96, kLinha2Y = 114, kLinha3Y = 132;
constexpr int kConfigurarX = 503, kTransmitirX = 609, kRegerarX = 715, kBotoesY = 585;

const char* const kTituloPrincipal = "Monitor de contingência NFC-e - ";

// The viewable windows that were not there before, by title.
std::string JanelasNovas(Display* x, const std::vector<std::string>& antes) {
    std::string novas;
    for (const auto& t : TitulosVisiveis(x))
        if (std::find(antes.begin(), antes.end(), t) == antes.end()) novas += "\"" + t + "\" ";
    return novas;
}

// The buttons whose label is drawn as enabled.
std::string BotoesLigados(Display* x, Window janela) {
    std::string ligados;
    for (const auto& [nome, centro] : {std::pair<const char*, int>{"Configurar", kConfigurarX},
                                       {"Transmitir", kTransmitirX}, {"Regerar XML", kRegerarX}})
        if (PixelsPretos(x, janela, centro - 40, kBotoesY - 7, 80, 14) != 0) ligados += std::string(nome) + " ";
    return ligados;
}

void Pausa() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

// Everything a person would try to start another operation with: rows
// ticked (a double click, Space), every button, every button's Alt key.
void TentarOutrasOperacoes(Display* x, Window janela) {
    Clicar(x, janela, kLinhaX, kLinha2Y, 2);
    Pausa();
    Clicar(x, janela, kLinhaX, kLinha3Y);
    Pausa();
    Digitar(x, XK_space);
    Pausa();
    for (int botao : {kRegerarX, kConfigurarX, kTransmitirX}) {
        Clicar(x, janela, botao, kBotoesY);
        Pausa();
    }
    for (KeySym atalho : {XK_r, XK_c, XK_t}) {
        Digitar(x, atalho, XK_Alt_L);
        Pausa();
    }
}

// How many submissions the signer took.
size_t Envios(const LojaE2E& loja) {
    size_t n = 0;
    for (const auto& run : loja.Assinador().Invocations()) n += !run.empty() && run[0] == "envia";
    return n;
}

TEST(MonitorOcupado, NothingStartsFromTheWindowWhileARunWaitsOnTheSigner) {
    ServidorX servidor;
    LojaE2E loja;
    // No automatic run during the test: the first comes after 100 timer minutes.
    // The submission's answer comes long after the run gave up waiting.
    loja.Executar("UPDATE PARANFCE SET INTERVALO = 99, TEMPOESPERACONTING = " + std::to_string(kEsperaSegundos) +
                  " WHERE CODEMPRESA = '01'");
    loja.Assinador().SetScenario("* envia atraso " + std::to_string(3 * kEsperaSegundos * 1000) + "\n");
    ProcessoMonitor monitor(loja.Programa(), kMinutoMs, servidor.display());
    Display* x = AbrirTela(servidor.display());
    ASSERT_NE(x, nullptr);
    const fs::path fotos = fs::path(NFCE_BINARY_DIR) / "tests" / "monitor-busy";

    // Without a tray the window shows at start.
    const Window janela =
        EsperarJanela(x, kTituloPrincipal, std::chrono::seconds(60), [&] { return !monitor.Vivo(); });
    ASSERT_NE(janela, 0u) << ReadFile(loja.Programa() / "monitor-1.out");
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the list loaded and painted
    ASSERT_EQ(BotoesLigados(x, janela), "Configurar ") << "the buttons are not where the test looks";

    // The first row ticked with Space and transmitted: the run waits for
    // the answer to its submission.
    Clicar(x, janela, kLinhaX, kLinha1Y);
    Pausa();
    Digitar(x, XK_space);
    Pausa();
    Clicar(x, janela, kTransmitirX, kBotoesY);
    ASSERT_TRUE(LojaE2E::Esperar([&] { return Envios(loja) > 0 || !monitor.Vivo(); }, std::chrono::seconds(60)))
        << "the tick and \"Transmitir\" did not reach the program";
    ASSERT_TRUE(monitor.Vivo()) << ReadFile(loja.Programa() / "monitor-1.out");
    const auto inicioEspera = std::chrono::steady_clock::now();
    // Any later call of the signer answers at once.
    loja.Assinador().SetScenario("");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const size_t naEspera = loja.Execucoes();
    const auto janelasAntes = TitulosVisiveis(x);
    servidor.Fotografar(fotos / "run_waiting.png");

    TentarOutrasOperacoes(x, janela);
    // Anything started would call the signer or open a window within
    // seconds; the run waits far longer than this look.
    std::string novas;
    size_t chamadas = naEspera;
    LojaE2E::Esperar(
        [&] {
            novas = JanelasNovas(x, janelasAntes);
            chamadas = loja.Execucoes();
            return !novas.empty() || chamadas != naEspera;
        },
        std::chrono::seconds(10));
    servidor.Fotografar(fotos / "run_waiting_after_input.png");
    ASSERT_LT(std::chrono::steady_clock::now() - inicioEspera, std::chrono::seconds(kEsperaSegundos - 10))
        << "the look outlasted the run's wait: the machine is too slow for this test";
    EXPECT_EQ(chamadas, naEspera) << "the signer was called inside the run's wait";
    EXPECT_EQ(novas, "") << "a window opened inside the run's wait";
    EXPECT_EQ(BotoesLigados(x, janela), "") << "buttons came back on inside the run's wait";
    EXPECT_TRUE(monitor.Vivo());
    XCloseDisplay(x);
}

// A warning left open holds up no automatic run, and a list that cannot be
// read when the window comes back opens no dialog: "Regerar XML" without a
// certificate warns before the regeneration is taken, so the transmission
// tick that comes while the warning is open runs (refused for the same
// reason, it sends the certificate alert e-mail); with a column of the list
// renamed meanwhile, closing the warning (which activates the window, and
// so reloads the list) opens no error dialog.
TEST(MonitorOcupado, AWarningLeftOpenHoldsUpNoTickAndAnUnreadableListOpensNoDialog) {
    ServidorX servidor;
    LojaE2E loja;
    std::string ini = ReadFile(loja.Programa() / "tarvimel.ini");
    const size_t certificado = ini.find("[CERTIF_NFC-E]");
    ASSERT_NE(certificado, std::string::npos);
    WriteFile(loja.Programa() / "tarvimel.ini", ini.substr(0, certificado));
    loja.Executar("UPDATE PARANFCE SET GERARALERTAS = 'S' WHERE CODEMPRESA = '01'");
    // The first tick comes one interval (a timer minute) after the window shows.
    constexpr int kMinutoTickMs = 20000;
    ProcessoMonitor monitor(loja.Programa(), kMinutoTickMs, servidor.display());
    Display* x = AbrirTela(servidor.display());
    ASSERT_NE(x, nullptr);
    const auto morto = [&] { return !monitor.Vivo(); };
    const fs::path fotos = fs::path(NFCE_BINARY_DIR) / "tests" / "monitor-busy";
    const Window janela = EsperarJanela(x, kTituloPrincipal, std::chrono::seconds(60), morto);
    ASSERT_NE(janela, 0u) << ReadFile(loja.Programa() / "monitor-1.out");
    const auto mostrada = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the list loaded and painted

    Clicar(x, janela, kLinhaX, kLinha1Y);
    Pausa();
    Digitar(x, XK_space);
    Pausa();
    Clicar(x, janela, kRegerarX, kBotoesY);
    const Window aviso = EsperarJanela(x, "Aviso", std::chrono::seconds(15), morto);
    servidor.Fotografar(fotos / "warning_no_certificate.png");
    ASSERT_NE(aviso, 0u) << "no warning for the missing certificate";
    ASSERT_LT(std::chrono::steady_clock::now() - mostrada, std::chrono::milliseconds(kMinutoTickMs))
        << "the tick came before the warning: the machine is too slow for this test";
    bool alertaEnviado = false;
    for (const auto& m : loja.Smtp().Messages(1, std::chrono::seconds(45)))
        alertaEnviado |= m.value("subject", "") == "Validade do certificado digital expirou.";
    servidor.Fotografar(fotos / "warning_open_after_tick.png");
    EXPECT_TRUE(alertaEnviado) << "no automatic run while the warning was open";
    EXPECT_TRUE(Visivel(x, aviso));

    // The list's column renamed (once no statement of the monitor holds it).
    const auto renomear = [&](const char* de, const char* para) {
        return LojaE2E::Esperar(
            [&] {
                try {
                    loja.Executar(std::string("ALTER TABLE COMPLNFCE ALTER COLUMN ") + de + " TO " + para);
                    return true;
                } catch (const std::exception&) {
                    return false;
                }
            },
            std::chrono::seconds(20));
    };
    ASSERT_TRUE(renomear("ULTIMORETORNOSEFAZ", "ULTIMORETORNOSEFAZ_X"));
    EXPECT_TRUE(TeclarAte(x, aviso, XK_Return, 0, [&] { return !Visivel(x, aviso) || morto(); }));
    const bool erro = LojaE2E::Esperar([&] { return Visivel(x, JanelaPorTitulo(x, "Erro")); }, std::chrono::seconds(8));
    servidor.Fotografar(fotos / "warning_closed_list_unreadable.png");
    EXPECT_FALSE(erro) << "an error dialog opened when the window came back";
    EXPECT_TRUE(renomear("ULTIMORETORNOSEFAZ_X", "ULTIMORETORNOSEFAZ"));
    EXPECT_TRUE(monitor.Vivo());
    XCloseDisplay(x);
}

}  // namespace
