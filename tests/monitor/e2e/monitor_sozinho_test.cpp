// ctest-label: monitor-run
// ctest-needs: firebird
// The monitor program left alone in a shop, as a process of its own:
// stopped by SIGTERM or SIGINT in the middle of a run it finishes the note
// in hand, closes the database and removes its lock (no note half
// recorded, none authorised by SEFAZ and left unrecorded); on an X server
// without a system tray, closing its window leaves the window reachable.
#include "monitor/e2e/loja_e2e.h"
#include "monitor/e2e/tela_x.h"

using namespace teste2e;

namespace {

constexpr int kMinutoMs = 100;

// What is wrong with the notes, "" when nothing: each waits or is wholly
// authorised, and none that SEFAZ authorised is still waiting (the note in
// hand was finished).
std::string Incoerencias(LojaE2E& loja) {
    const auto sefaz = loja.DecisoesSefaz();
    std::string falhas;
    for (const auto& [numero, nota] : loja.Notas()) {
        if (nota.status == "T") {
            const auto decisao = sefaz.find(nota.chave);
            if (decisao != sefaz.end() && decisao->second.contains("nProt"))
                falhas += numero + ": authorised by SEFAZ, still waiting; ";
            continue;
        }
        if (nota.status != "A") continue;  // the demo's rejected and denied notes
        const std::string falta = LojaE2E::FaltaNaAutorizada(nota, sefaz);
        if (!falta.empty()) falhas += numero + ": " + falta + "; ";
    }
    return falhas;
}

TEST(MonitorSozinho, ASignalDuringARunEndsTheProgramInOrder) {
    LojaE2E loja;
    // Enough waiting notes that the signal falls in the middle of the run.
    for (int i = 0; i < 6; ++i) {
        const std::string numero = "000" + std::to_string(501 + i);
        loja.NovaVenda(numero, "consumidor" + numero + "@example.com");
    }
    const fs::path trava = loja.Programa() / ".Tarvimel.lock";
    for (int sinal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sinal == SIGTERM ? "SIGTERM" : "SIGINT");
        if (loja.Aguardando().empty()) loja.NovaVenda("000" + std::to_string(601 + sinal), "c@example.com");
        const size_t antes = loja.Execucoes();
        ProcessoMonitor monitor(loja.Programa(), kMinutoMs);
        ASSERT_TRUE(
            LojaE2E::Esperar([&] { return loja.Execucoes() > antes || !monitor.Vivo(); }, std::chrono::seconds(60)));
        ASSERT_TRUE(monitor.Vivo());
        EXPECT_TRUE(fs::exists(trava));
        ::kill(monitor.pid(), sinal);
        // A bound, not a speed: finishing the note in hand under the
        // sanitizers on a loaded machine may take a while. That the run
        // stopped there is told by the notes still waiting.
        ASSERT_TRUE(LojaE2E::Esperar([&] { return !monitor.Vivo(); }, std::chrono::seconds(120)))
            << "the monitor is still running 120 s after the signal";
        EXPECT_FALSE(loja.Aguardando().empty()) << "the run went on past the note in hand";
        EXPECT_TRUE(WIFEXITED(monitor.Status())) << "status " << monitor.Status();
        EXPECT_EQ(WIFEXITED(monitor.Status()) ? WEXITSTATUS(monitor.Status()) : -1, 0);
        EXPECT_FALSE(fs::exists(trava)) << "the single-instance lock file is left behind";
        EXPECT_EQ(Incoerencias(loja), "");
        EXPECT_NE(loja.Log().find(std::string("Encerrando o monitor: ") + (sinal == SIGTERM ? "SIGTERM" : "SIGINT")),
                  std::string::npos);
    }
    // The next start finds no other instance and finishes the work.
    ProcessoMonitor ultimo(loja.Programa(), kMinutoMs);
    EXPECT_TRUE(LojaE2E::Esperar([&] { return loja.Aguardando().empty() || !ultimo.Vivo(); }, std::chrono::seconds(90)));
    EXPECT_TRUE(ultimo.Vivo());
    ::kill(ultimo.pid(), SIGTERM);
    EXPECT_TRUE(LojaE2E::Esperar([&] { return !ultimo.Vivo(); }, std::chrono::seconds(15)));
    EXPECT_EQ(Incoerencias(loja), "");
}

// Whether the window asked to be iconified (ICCCM: WM_CHANGE_STATE to the
// root window) before the time ran out, read from the events of `x`, which
// selected the root window's structure events.
bool PediuMinimizar(Display* x, Window janela, std::chrono::milliseconds limite) {
    const Atom mudarEstado = XInternAtom(x, "WM_CHANGE_STATE", False);
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fim) {
        while (XPending(x) > 0) {
            XEvent evento{};
            XNextEvent(x, &evento);
            if (evento.type == ClientMessage && evento.xclient.window == janela &&
                evento.xclient.message_type == mudarEstado && evento.xclient.data.l[0] == IconicState)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// What a window manager reads of the window's buttons and size: the Motif
// hints (functions and decorations) and the normal size hints.
std::string BotoesETamanho(Display* x, Window janela) {
    constexpr unsigned long kFuncoes = 1, kDecoracoes = 2;        // MWM_HINTS_*
    constexpr unsigned long kFuncaoMaximizar = 1UL << 4;          // MWM_FUNC_MAXIMIZE
    constexpr unsigned long kDecoracaoMaximizar = 1UL << 6;       // MWM_DECOR_MAXIMIZE
    std::string falhas;
    const Atom motif = XInternAtom(x, "_MOTIF_WM_HINTS", False);
    Atom tipo = 0;
    int formato = 0;
    unsigned long itens = 0, resto = 0;
    unsigned char* dados = nullptr;
    if (XGetWindowProperty(x, janela, motif, 0, 5, False, AnyPropertyType, &tipo, &formato, &itens, &resto, &dados) !=
            Success ||
        dados == nullptr || itens < 3) {
        falhas += "no Motif hints (a window manager gives every button); ";
    } else {
        const auto* campos = reinterpret_cast<unsigned long*>(dados);
        if (!(campos[0] & kFuncoes) || (campos[1] & kFuncaoMaximizar)) falhas += "the maximise function is offered; ";
        if (!(campos[0] & kDecoracoes) || (campos[2] & kDecoracaoMaximizar)) falhas += "the maximise box is drawn; ";
    }
    if (dados) XFree(dados);
    XSizeHints tamanho{};
    long fornecidos = 0;
    if (!XGetWMNormalHints(x, janela, &tamanho, &fornecidos) || !(tamanho.flags & PMinSize) ||
        !(tamanho.flags & PMaxSize) || tamanho.min_width != tamanho.max_width ||
        tamanho.min_height != tamanho.max_height)
        falhas += "the size is not fixed; ";
    return falhas;
}

TEST(MonitorSozinho, WithoutATrayClosingTheWindowLeavesItReachable) {
    ServidorX servidor;
    LojaE2E loja;
    // No run during the test: the first comes after 100 timer minutes.
    loja.Executar("UPDATE PARANFCE SET INTERVALO = 99 WHERE CODEMPRESA = '01'");
    ProcessoMonitor monitor(loja.Programa(), kMinutoMs, servidor.display());
    Display* x = AbrirTela(servidor.display());
    ASSERT_NE(x, nullptr);
    Window janela = 0;
    // Without a tray the program shows its window at start.
    ASSERT_TRUE(LojaE2E::Esperar(
        [&] {
            janela = JanelaPorTitulo(x, "Monitor de contingência NFC-e - ");
            return (janela != 0 && Visivel(x, janela)) || !monitor.Vivo();
        },
        std::chrono::seconds(60)));
    ASSERT_TRUE(monitor.Vivo()) << ReadFile(loja.Programa() / "monitor-1.out");
    // A fixed window with minimise and close boxes only.
    EXPECT_EQ(BotoesETamanho(x, janela), "");

    // The program's answer to the close is what the test waits for: without
    // a window manager its request to be minimised reaches the root window.
    XSelectInput(x, DefaultRootWindow(x), StructureNotifyMask);
    PedirFechamento(x, janela);
    EXPECT_TRUE(PediuMinimizar(x, janela, std::chrono::seconds(30))) << "the close was not answered";
    XSync(x, False);
    EXPECT_TRUE(monitor.Vivo());
    EXPECT_TRUE(Visivel(x, janela)) << "closing hid the only way back to the program";
    servidor.Fotografar(fs::path(NFCE_BINARY_DIR) / "tests" / "monitor-alone" / "sem_bandeja_apos_fechar.png");

    // Still the one way to end it politely without a tray: a signal.
    ::kill(monitor.pid(), SIGTERM);
    EXPECT_TRUE(LojaE2E::Esperar([&] { return !monitor.Vivo(); }, std::chrono::seconds(15)));
    EXPECT_FALSE(fs::exists(loja.Programa() / ".Tarvimel.lock"));
    XCloseDisplay(x);
}

}  // namespace
