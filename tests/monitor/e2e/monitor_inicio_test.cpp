// ctest-label: monitor-run
// ctest-needs: firebird
// The monitor program's start-up as a process of its own, on an X server
// without tray or window manager, driven with keys as a user would: at the
// first start the settings dialog's "Configurar envio e-mail" opens the
// e-mail settings and "Cancelar" answered "Sim" ends the program; the demo
// shop's own settings pass the settings dialog's OK unchanged; SIGTERM or
// SIGINT at any stage of the start-up (waiting for the database server,
// the first-start dialog, an error dialog) ends the program in order:
// status 0, the lock file removed; so does one while the settings wait for
// the signer's own settings program.
#include "monitor/e2e/loja_e2e.h"
#include "monitor/e2e/tela_x.h"
#include "monitor/inicio/inicio_monitor.h"

#include <algorithm>
#include <functional>
#include <iterator>

using namespace teste2e;

namespace {

using namespace std::chrono_literals;

const fs::path kFotos = fs::path(NFCE_BINARY_DIR) / "tests" / "monitor-startup";

// Whether the program ended (within the bound) with exit status 0.
::testing::AssertionResult TerminouBem(ProcessoMonitor& monitor, std::chrono::seconds limite) {
    if (!LojaE2E::Esperar([&] { return !monitor.Vivo(); }, limite))
        return ::testing::AssertionFailure() << "still running " << limite.count() << " s later";
    if (!WIFEXITED(monitor.Status()) || WEXITSTATUS(monitor.Status()) != 0)
        return ::testing::AssertionFailure() << "ended with status " << monitor.Status();
    return ::testing::AssertionSuccess();
}

TEST(InicioMonitor, FirstStartWithoutATrayTheMailSettingsOpenAndCancelYesEndsTheProgram) {
    ServidorX servidor;
    LojaE2E loja;
    fs::remove(loja.Programa() / "tarvimel.ini");
    ProcessoMonitor monitor(loja.Programa(), 60000, servidor.display());
    Display* x = AbrirTela(servidor.display());
    ASSERT_NE(x, nullptr);
    const auto morto = [&] { return !monitor.Vivo(); };
    const Window dialogo = EsperarJanela(x, "Configurações", 60s, morto);
    ASSERT_NE(dialogo, 0u) << ReadFile(loja.Programa() / "monitor-1.out");
    servidor.Fotografar(kFotos / "primeiro_inicio.png");

    // "&Configurar envio e-mail" and "&Cancelar " share Alt+C: each press
    // moves the focus between them, and space presses the one that has it.
    bool formularioEmail = false;
    Window pergunta = 0;
    for (int tentativa = 0; tentativa < 4 && pergunta == 0 && monitor.Vivo(); ++tentativa) {
        Teclar(x, dialogo, XK_c, Mod1Mask);
        Teclar(x, dialogo, XK_space);
        Window email = 0;
        LojaE2E::Esperar(
            [&] {
                email = JanelaPorTitulo(x, "Formulário de Configuração e Envio de E-mails");
                pergunta = JanelaPorTitulo(x, "Confirmação");
                if (!Visivel(x, email)) email = 0;
                if (!Visivel(x, pergunta)) pergunta = 0;
                return email != 0 || pergunta != 0 || !monitor.Vivo();
            },
            10s);
        if (email == 0) continue;
        formularioEmail = true;
        servidor.Fotografar(kFotos / "configurar_envio_email.png");
        Teclar(x, email, XK_Escape);
        EXPECT_TRUE(LojaE2E::Esperar([&] { return !Visivel(x, email); }, 10s));
    }
    EXPECT_TRUE(formularioEmail) << "\"Configurar envio e-mail\" opened nothing";
    ASSERT_NE(pergunta, 0u) << "\"Cancelar\" asked nothing";
    servidor.Fotografar(kFotos / "cancelar_primeiro_inicio.png");
    Teclar(x, pergunta, XK_F4);  // "Sim - F4"
    EXPECT_TRUE(TerminouBem(monitor, 30s)) << "after \"Sim\" (\"... e será fechado\")";
    EXPECT_FALSE(fs::exists(loja.Programa() / ".Tarvimel.lock"));
    EXPECT_NE(loja.Log().find("Encerrando o monitor: Cancelar"), std::string::npos);
    XCloseDisplay(x);
}

// The demo's shop as tools/demo-banco makes it, its settings opened from
// the main window and confirmed unchanged: every check passes, so the test
// e-mail to the alert address goes and no warning is shown.
TEST(InicioMonitor, TheDemoShopsSettingsPassTheSettingsDialogUnchanged) {
    ServidorX servidor;
    LojaE2E loja;
    ConfiguracoesAbertas tela(loja, servidor);
    ASSERT_NE(tela.dialogo, 0u) << tela.Saida();
    servidor.Fotografar(kFotos / "configuracoes_demo.png");
    // "&OK". A refused field says so in a warning ("Aviso") and keeps the
    // dialog; while the test e-mail goes OK is off, so a repeat does nothing.
    const bool fechou = TeclarAte(tela.x, tela.dialogo, XK_o, Mod1Mask, [&] {
        return !Visivel(tela.x, tela.dialogo) || Visivel(tela.x, JanelaPorTitulo(tela.x, "Aviso")) || tela.Morto();
    });
    const Window aviso = JanelaPorTitulo(tela.x, "Aviso");
    if (Visivel(tela.x, aviso)) servidor.Fotografar(kFotos / "configuracoes_demo_recusadas.png");
    EXPECT_TRUE(fechou && !Visivel(tela.x, tela.dialogo)) << "OK left the dialog open";
    EXPECT_FALSE(Visivel(tela.x, aviso)) << "the dialog refused the demo's settings";
    bool testeEnviado = false;
    for (const auto& m : loja.Smtp().Messages(1, 10s))
        testeEnviado |= m.value("subject", "") == "E-mail de testes de configuração - Monitor de Contingência NFC-e";
    EXPECT_TRUE(testeEnviado);
    ::kill(tela.monitor.pid(), SIGTERM);
    EXPECT_TRUE(TerminouBem(tela.monitor, 30s));
}

// The command line of a process ("" when it is gone), its words joined by spaces.
std::string Comando(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string linha((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!linha.empty() && linha.back() == '\0') linha.pop_back();
    std::replace(linha.begin(), linha.end(), '\0', ' ');
    return linha;
}

// The processes started by any thread of `pai`.
std::vector<pid_t> Filhos(pid_t pai) {
    std::vector<pid_t> filhos;
    std::error_code ec;
    for (const auto& tarefa : fs::directory_iterator("/proc/" + std::to_string(pai) + "/task", ec)) {
        std::ifstream in(tarefa.path() / "children");
        for (pid_t filho = 0; in >> filho;) filhos.push_back(filho);
    }
    return filhos;
}

// "Obter certificado digital" runs the signer's own settings program and
// waits for it to close; a signal meanwhile ends the program in order and
// leaves that program to the user.
TEST(InicioMonitor, ASignalWhileTheSettingsWaitForTheSignersProgramEndsTheProgramInOrder) {
    ServidorX servidor;
    LojaE2E loja;
    fs::remove(loja.Programa() / "tarvimel.ini");
    loja.Assinador().SetScenario("* config trava 300\n");
    const std::string assinador = loja.Assinador().program().string() + " config";
    // The signer's program is found among the monitor's children while the
    // monitor lives, and known by its PID once the monitor is gone.
    pid_t pidAssinador = 0;
    ProcessoMonitor monitor(loja.Programa(), 60000, servidor.display());
    const auto assinadorAberto = [&] {
        if (pidAssinador == 0 && monitor.Vivo())
            for (pid_t filho : Filhos(monitor.pid()))
                if (Comando(filho) == assinador) pidAssinador = filho;
        return pidAssinador > 0 && Comando(pidAssinador) == assinador;
    };
    Display* x = AbrirTela(servidor.display());
    ASSERT_NE(x, nullptr);
    const auto morto = [&] { return !monitor.Vivo(); };
    const Window dialogo = EsperarJanela(x, "Configurações", 60s, morto);
    ASSERT_NE(dialogo, 0u) << ReadFile(loja.Programa() / "monitor-1.out");
    // The certificate's tab, then "O&bter certificado digital".
    for (int tentativa = 0; tentativa < 5 && !assinadorAberto() && monitor.Vivo(); ++tentativa) {
        Teclar(x, dialogo, XK_Tab, ControlMask);
        Teclar(x, dialogo, XK_b, Mod1Mask);
        LojaE2E::Esperar([&] { return assinadorAberto() || !monitor.Vivo(); }, 5s);
    }
    ASSERT_TRUE(assinadorAberto()) << "\"Obter certificado digital\" started nothing";
    servidor.Fotografar(kFotos / "obter_certificado_aguardando.png");
    ::kill(monitor.pid(), SIGTERM);
    EXPECT_TRUE(TerminouBem(monitor, 30s));
    EXPECT_FALSE(fs::exists(loja.Programa() / ".Tarvimel.lock"));
    EXPECT_NE(loja.Log().find("Encerrando o monitor: SIGTERM"), std::string::npos);
    EXPECT_TRUE(assinadorAberto()) << "the signer's settings program is the user's to close";
    if (assinadorAberto()) ::kill(pidAssinador, SIGKILL);
    XCloseDisplay(x);
}

// The process started by `pai` (the monitor under unshare), 0 while none.
pid_t Filho(pid_t pai) {
    const std::vector<pid_t> filhos = Filhos(pai);
    return filhos.empty() ? 0 : filhos.front();
}

// A PID namespace of its own, with its own /proc: the program sees no
// database server process running, whatever runs on the machine. A user
// namespace in which the current user is root lets any user make it.
const std::vector<std::string> kSemServidorVisivel = {"unshare", "--user", "--map-root-user", "--pid", "--fork",
                                                      "--mount-proc"};

// Empty when the namespace can be made; else why not, in unshare's words
// (a kernel or container that refuses unprivileged user namespaces).
std::string NamespaceRecusado() {
    testsupport::TempDir pasta;
    std::vector<std::string> comando = kSemServidorVisivel;
    comando.push_back("true");
    const int rc = testsupport::RunProgram(comando, pasta.path() / "unshare.out");
    if (rc == 0) return "";
    return "unshare (status " + std::to_string(rc) + "): " + ReadFile(pasta.path() / "unshare.out");
}

TEST(InicioMonitor, ASignalAtAnyStageOfTheStartUpEndsTheProgramInOrder) {
    ServidorX servidor;
    LojaE2E loja;
    const fs::path trava = loja.Programa() / ".Tarvimel.lock";
    const std::string tarvimel = ReadFile(loja.Programa() / "tarvimel.ini");
    const std::string caminho = ReadFile(loja.Programa() / "Caminho.Dir");
    Display* x = AbrirTela(servidor.display());
    ASSERT_NE(x, nullptr);
    struct Etapa {
        const char* nome;
        int sinal;
        std::function<void()> preparar;
        std::string janela;  // the dialog the stage shows ("": none)
        bool semServidor = false;
    };
    const std::vector<Etapa> etapas = {
        {"waiting for the database server", SIGTERM, [] {}, "", true},
        {"the first-start settings dialog", SIGINT, [&] { fs::remove(loja.Programa() / "tarvimel.ini"); },
         "Configurações"},
        {"the error dialog of a database not found", SIGTERM,
         [&] { WriteFile(loja.Programa() / "Caminho.Dir", (loja.Programa() / "nenhum.fdb").string() + "\r\n"); },
         "Alerta"},
    };
    std::string naoTestada;  // a stage this machine cannot stage, and why
    for (size_t i = 0; i < etapas.size(); ++i) {
        const Etapa& etapa = etapas[i];
        SCOPED_TRACE(etapa.nome);
        if (etapa.semServidor) {
            const std::string recusa = NamespaceRecusado();
            if (!recusa.empty()) {
                naoTestada = std::string(etapa.nome) + ": no PID namespace here, " + recusa;
                continue;
            }
        }
        etapa.preparar();
        ProcessoMonitor monitor(loja.Programa(), 60000, servidor.display(),
                                etapa.semServidor ? kSemServidorVisivel : std::vector<std::string>{});
        const auto morto = [&] { return !monitor.Vivo(); };
        pid_t alvo = monitor.pid();
        if (etapa.semServidor) {
            // The monitor under unshare waits for a server it cannot see,
            // before it takes the lock, and says so in its log.
            ASSERT_TRUE(LojaE2E::Esperar(
                [&] { return loja.Log().find(monitor::kAguardandoServidor) != std::string::npos || !monitor.Vivo(); },
                60s));
            alvo = Filho(monitor.pid());
            ASSERT_GT(alvo, 0);
            EXPECT_FALSE(fs::exists(trava));
        } else {
            ASSERT_NE(EsperarJanela(x, etapa.janela, 60s, morto), 0u) << ReadFile(loja.Programa() / "monitor-1.out");
            servidor.Fotografar(kFotos / ("sinal_etapa_" + std::to_string(i) + ".png"));
        }
        ::kill(alvo, etapa.sinal);
        EXPECT_TRUE(TerminouBem(monitor, 30s));
        EXPECT_FALSE(fs::exists(trava)) << "the single-instance lock file is left behind";
        EXPECT_NE(loja.Log().find(std::string("Encerrando o monitor: ") + (etapa.sinal == SIGTERM ? "SIGTERM" : "SIGINT")),
                  std::string::npos);
        fs::remove_all(loja.Programa() / "log");
        WriteFile(loja.Programa() / "tarvimel.ini", tarvimel);
        WriteFile(loja.Programa() / "Caminho.Dir", caminho);
    }

    // A second instance's dialog: it ends, and the first keeps its lock.
    SCOPED_TRACE("the dialog of a second instance");
    ProcessoMonitor primeiro(loja.Programa(), 60000, servidor.display());
    ASSERT_NE(EsperarJanela(x, "Monitor de contingência NFC-e - ", 60s, [&] { return !primeiro.Vivo(); }), 0u);
    ASSERT_TRUE(fs::exists(trava));
    ProcessoMonitor segundo(loja.Programa(), 60000, servidor.display());
    ASSERT_NE(EsperarJanela(x, "Alerta", 60s, [&] { return !segundo.Vivo(); }), 0u);
    servidor.Fotografar(kFotos / "sinal_segunda_instancia.png");
    ::kill(segundo.pid(), SIGTERM);
    EXPECT_TRUE(TerminouBem(segundo, 30s));
    EXPECT_TRUE(fs::exists(trava)) << "the second instance removed the first one's lock";
    ::kill(primeiro.pid(), SIGINT);
    EXPECT_TRUE(TerminouBem(primeiro, 30s));
    EXPECT_FALSE(fs::exists(trava));
    XCloseDisplay(x);
    // The other stages ran; the one left out is reported as skipped.
    if (!naoTestada.empty()) GTEST_SKIP() << "stage not tested: " << naoTestada;
}

}  // namespace
