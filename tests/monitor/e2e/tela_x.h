#pragma once
// The program's windows on an X server of the test's own, without window
// manager or tray: found by title, looked at, closed and typed into as a
// window manager and a user would (Xlib; keys reach the window as the
// server would deliver them; the pointer and the keyboard of the XTEST
// extension act as a person's, through the server's own input).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status  // Xlib's macro; ProcessoMonitor has a method of that name

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "monitor/e2e/loja_e2e.h"
#include "support/smtp_test_server.h"

namespace teste2e {

// An X server (Xvfb) of the test's own, on a display it chose.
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
    ServidorX(const ServidorX&) = delete;
    ServidorX& operator=(const ServidorX&) = delete;
    const std::string& display() const { return display_; }

    // A picture of the whole screen, for looking at afterwards.
    void Fotografar(const std::filesystem::path& arquivo) const {
        std::filesystem::create_directories(arquivo.parent_path());
        testsupport::RunProgram({"import", "-display", display_, "-window", "root", arquivo.string()});
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A connection to the display that survives the program's windows going
// away under it (Xlib's default answer to an error is to end the process).
inline Display* AbrirTela(const std::string& display) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return XOpenDisplay(display.c_str());
}

inline bool Visivel(Display* x, Window janela) {
    XWindowAttributes atributos{};
    return janela != 0 && XGetWindowAttributes(x, janela, &atributos) && atributos.map_state == IsViewable;
}

// The window's title (_NET_WM_NAME), "" when it has none.
inline std::string TituloDe(Display* x, Window janela) {
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    const Atom nome = XInternAtom(x, "_NET_WM_NAME", False);
    Atom tipo = 0;
    int formato = 0;
    unsigned long itens = 0, resto = 0;
    unsigned char* dados = nullptr;
    std::string titulo;
    if (XGetWindowProperty(x, janela, nome, 0, 1024, False, utf8, &tipo, &formato, &itens, &resto, &dados) ==
            Success &&
        dados != nullptr) {
        titulo.assign(reinterpret_cast<char*>(dados), itens);
        XFree(dados);
    }
    return titulo;
}

// The top-level windows of the screen.
inline std::vector<Window> JanelasDoTopo(Display* x) {
    Window raiz = 0, pai = 0, *filhas = nullptr;
    unsigned int n = 0;
    std::vector<Window> janelas;
    if (!XQueryTree(x, DefaultRootWindow(x), &raiz, &pai, &filhas, &n)) return janelas;
    janelas.assign(filhas, filhas + n);
    if (filhas) XFree(filhas);
    return janelas;
}

// The top-level window whose title starts with `inicio` (0 when none); a
// viewable one first, as a closed dialog may leave its window behind.
inline Window JanelaPorTitulo(Display* x, const std::string& inicio) {
    Window achada = 0;
    for (const Window janela : JanelasDoTopo(x)) {
        const std::string titulo = TituloDe(x, janela);
        if (!titulo.empty() && titulo.rfind(inicio, 0) == 0 && (achada == 0 || Visivel(x, janela))) achada = janela;
    }
    return achada;
}

// Waits until a viewable window whose title starts with `inicio` appears,
// or `desistir` holds, or the time runs out; the window or 0.
template <typename F>
Window EsperarJanela(Display* x, const std::string& inicio, std::chrono::milliseconds limite, F&& desistir) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
        const Window janela = JanelaPorTitulo(x, inicio);
        if (Visivel(x, janela)) return janela;
        if (desistir() || std::chrono::steady_clock::now() >= fim) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// What a window manager sends when the user closes a window.
inline void PedirFechamento(Display* x, Window janela) {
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

// A key pressed and let go on the window (`modificadores`: Mod1Mask for Alt).
inline void Teclar(Display* x, Window janela, KeySym tecla, unsigned int modificadores = 0) {
    XKeyEvent evento{};
    evento.display = x;
    evento.window = janela;
    evento.root = DefaultRootWindow(x);
    evento.subwindow = None;
    evento.time = CurrentTime;
    evento.same_screen = True;
    evento.keycode = XKeysymToKeycode(x, tecla);
    evento.state = modificadores;
    evento.type = KeyPress;
    XSendEvent(x, janela, True, KeyPressMask, reinterpret_cast<XEvent*>(&evento));
    evento.type = KeyRelease;
    XSendEvent(x, janela, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&evento));
    XFlush(x);
}

// Presses a key on a window until `feito` holds, at most `vezes` times,
// each press given `espera` to show; whether `feito` held. A key sent before
// a newly shown window has taken the keyboard is lost on a loaded machine,
// so a press that changed nothing is made again.
template <typename F>
bool TeclarAte(Display* x, Window janela, KeySym tecla, unsigned int modificadores, F&& feito, int vezes = 12,
               std::chrono::milliseconds espera = std::chrono::seconds(5)) {
    for (int vez = 0; vez < vezes; ++vez) {
        Teclar(x, janela, tecla, modificadores);
        const auto fim = std::chrono::steady_clock::now() + espera;
        do {
            if (feito()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < fim);
    }
    return feito();
}

// The main window's "&Configurar" pressed until the settings dialog shows;
// the dialog, or 0 when it never did or `desistir` held.
template <typename F>
Window AbrirConfiguracoes(Display* x, Window janela, F&& desistir) {
    Window dialogo = 0;
    TeclarAte(x, janela, XK_c, Mod1Mask, [&] {
        dialogo = JanelaPorTitulo(x, "Configurações");
        return Visivel(x, dialogo) || desistir();
    });
    return Visivel(x, dialogo) ? dialogo : 0;
}

// The titles of the viewable top-level windows that have one.
inline std::vector<std::string> TitulosVisiveis(Display* x) {
    std::vector<std::string> titulos;
    for (const Window janela : JanelasDoTopo(x)) {
        if (!Visivel(x, janela)) continue;
        std::string titulo = TituloDe(x, janela);
        if (!titulo.empty()) titulos.push_back(std::move(titulo));
    }
    return titulos;
}

// How many pixels of a rectangle of the window are nearly black (a
// button's label while it is enabled; a disabled one's is grey).
inline int PixelsPretos(Display* x, Window janela, int px, int py, int largura, int altura) {
    XImage* imagem = XGetImage(x, janela, px, py, static_cast<unsigned>(largura), static_cast<unsigned>(altura),
                               AllPlanes, ZPixmap);
    if (imagem == nullptr) return -1;
    int pretos = 0;
    for (int j = 0; j < altura; ++j)
        for (int i = 0; i < largura; ++i) {
            const unsigned long p = XGetPixel(imagem, i, j);
            pretos += ((p >> 16) & 0xff) < 80 && ((p >> 8) & 0xff) < 80 && (p & 0xff) < 80;
        }
    XDestroyImage(imagem);
    return pretos;
}

// The pointer moved to the point (px, py) of the window and its left
// button pressed and let go `vezes` times in a row (two: a double click).
inline void Clicar(Display* x, Window janela, int px, int py, int vezes = 1) {
    int rx = 0, ry = 0;
    Window filha = 0;
    XTranslateCoordinates(x, janela, DefaultRootWindow(x), px, py, &rx, &ry, &filha);
    XTestFakeMotionEvent(x, DefaultScreen(x), rx, ry, CurrentTime);
    XSync(x, False);
    for (int i = 0; i < vezes; ++i) {
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
    }
}

// A key pressed and let go on the keyboard, with `modificador` (XK_Alt_L
// for Alt) held meanwhile; it goes where the focus is.
inline void Digitar(Display* x, KeySym tecla, KeySym modificador = NoSymbol) {
    if (modificador != NoSymbol) XTestFakeKeyEvent(x, XKeysymToKeycode(x, modificador), True, CurrentTime);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, tecla), True, CurrentTime);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, tecla), False, CurrentTime);
    if (modificador != NoSymbol) XTestFakeKeyEvent(x, XKeysymToKeycode(x, modificador), False, CurrentTime);
    XSync(x, False);
}

// The program started on this X server as the demo's shop runs it (its
// interval, real timer minutes: no automatic run while a test works in a
// dialog), its main window found and its settings dialog opened from it.
// `janela` or `dialogo` is 0 when the program did not get that far
// (`Saida` says why).
class ConfiguracoesAbertas {
public:
    ConfiguracoesAbertas(LojaE2E& loja, const ServidorX& servidor)
        : programa_(ComIntervaloDemo(loja)),
          monitor(programa_, 60000, servidor.display()),
          x(AbrirTela(servidor.display())) {
        if (x == nullptr) return;
        const auto morto = [this] { return Morto(); };
        janela = EsperarJanela(x, "Monitor de contingência NFC-e - ", std::chrono::seconds(60), morto);
        if (janela != 0) dialogo = AbrirConfiguracoes(x, janela, morto);
    }
    ~ConfiguracoesAbertas() {
        if (x != nullptr) XCloseDisplay(x);
    }
    ConfiguracoesAbertas(const ConfiguracoesAbertas&) = delete;
    ConfiguracoesAbertas& operator=(const ConfiguracoesAbertas&) = delete;

    bool Morto() { return !monitor.Vivo(); }
    std::string Saida() const { return testsupport::ReadFile(programa_ / "monitor-1.out"); }

private:
    static std::filesystem::path ComIntervaloDemo(LojaE2E& loja) {
        loja.Executar("UPDATE PARANFCE SET INTERVALO = " + loja.IntervaloDemo() + " WHERE CODEMPRESA = '01'");
        return loja.Programa();
    }
    std::filesystem::path programa_;

public:
    ProcessoMonitor monitor;
    Display* x = nullptr;
    Window janela = 0;
    Window dialogo = 0;
};

}  // namespace teste2e
