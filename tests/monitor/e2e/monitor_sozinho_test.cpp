// ctest-label: monitor-alone
// ctest-needs: firebird
// The monitor program left alone in a shop, as a process of its own:
// stopped by SIGTERM or SIGINT in the middle of a run it finishes the note
// in hand, closes the database and removes its lock (no note half
// recorded, none authorised by SEFAZ and left unrecorded); on an X server
// without a system tray, closing its window leaves the window reachable.
#include "monitor/e2e/loja_e2e.h"

#include <X11/Xlib.h>
#undef Status  // Xlib's macro; ProcessoMonitor has a method of that name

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
        ASSERT_TRUE(LojaE2E::Esperar([&] { return !monitor.Vivo(); }, std::chrono::seconds(15)))
            << "the monitor is still running " << 15 << " s after the signal";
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

// An X server of the test's own, without window manager or tray.
class ServidorX {
public:
    ServidorX() {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        const std::string fd = std::to_string(fds[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int nulo = ::open("/dev/null", O_WRONLY);
            if (nulo >= 0) {
                ::dup2(nulo, 1);
                ::dup2(nulo, 2);
            }
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x800x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string numero;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') numero += c;
        ::close(fds[0]);
        if (numero.empty()) throw std::runtime_error("Xvfb did not start");
        display_ = ":" + numero;
    }
    ~ServidorX() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The top-level window whose title starts with `inicio` (0 when none).
Window JanelaPorTitulo(Display* x, const std::string& inicio) {
    Window raiz = 0, pai = 0, *filhas = nullptr;
    unsigned int n = 0;
    Window achada = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &raiz, &pai, &filhas, &n)) return 0;
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    const Atom nome = XInternAtom(x, "_NET_WM_NAME", False);
    for (unsigned int i = 0; i < n && achada == 0; ++i) {
        Atom tipo = 0;
        int formato = 0;
        unsigned long itens = 0, resto = 0;
        unsigned char* dados = nullptr;
        if (XGetWindowProperty(x, filhas[i], nome, 0, 1024, False, utf8, &tipo, &formato, &itens, &resto, &dados) ==
                Success &&
            dados != nullptr) {
            if (std::string(reinterpret_cast<char*>(dados), itens).rfind(inicio, 0) == 0) achada = filhas[i];
            XFree(dados);
        }
    }
    if (filhas) XFree(filhas);
    return achada;
}

bool Visivel(Display* x, Window janela) {
    XWindowAttributes atributos{};
    return XGetWindowAttributes(x, janela, &atributos) && atributos.map_state == IsViewable;
}

// What a window manager sends when the user closes a window.
void PedirFechamento(Display* x, Window janela) {
    XEvent evento{};
    evento.xclient.type = ClientMessage;
    evento.xclient.window = janela;
    evento.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    evento.xclient.format = 32;
    evento.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    evento.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, janela, False, NoEventMask, &evento);
    XFlush(x);
}

TEST(MonitorSozinho, WithoutATrayClosingTheWindowLeavesItReachable) {
    ServidorX servidor;
    LojaE2E loja;
    // No run during the test: the first comes after 100 timer minutes.
    loja.Executar("UPDATE PARANFCE SET INTERVALO = 99 WHERE CODEMPRESA = '01'");
    ProcessoMonitor monitor(loja.Programa(), kMinutoMs, servidor.display());
    Display* x = XOpenDisplay(servidor.display().c_str());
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

    PedirFechamento(x, janela);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(monitor.Vivo());
    EXPECT_TRUE(Visivel(x, janela)) << "closing hid the only way back to the program";
    const fs::path pasta = fs::path(NFCE_BINARY_DIR) / "tests" / "monitor-alone";
    fs::create_directories(pasta);
    testsupport::RunProgram({"import", "-display", servidor.display(), "-window", "root",
                             (pasta / "sem_bandeja_apos_fechar.png").string()});

    // Still the one way to end it politely without a tray: a signal.
    ::kill(monitor.pid(), SIGTERM);
    EXPECT_TRUE(LojaE2E::Esperar([&] { return !monitor.Vivo(); }, std::chrono::seconds(15)));
    EXPECT_FALSE(fs::exists(loja.Programa() / ".Tarvimel.lock"));
    XCloseDisplay(x);
}

}  // namespace
