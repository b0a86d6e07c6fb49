// ctest-label: monitor-run
// ctest-needs: firebird
// The monitor program waiting on a mail server that accepts the connection
// and never answers (each SMTP reply may take 60 s): SIGTERM ends it at
// once whichever e-mail it waits on (the certificate alert of a run, the
// deadline alert of its 3-hour timer, the settings' test e-mail); in the
// settings dialog the test e-mail shows itself and "Cancelar" stops it,
// leaving the dialog open.
#include "monitor/e2e/loja_e2e.h"
#include "monitor/e2e/tela_x.h"

using namespace teste2e;

namespace {

using namespace std::chrono_literals;

const fs::path kFotos = fs::path(NFCE_BINARY_DIR) / "tests" / "monitor-email";

// A send that the signal did not cut would end only with the server's reply
// bound (60 s); ending a sanitized program on a loaded machine takes a few
// seconds. (Measured on an idle machine: well under one second.)
constexpr auto kFimAposSinal = 20s;

// How long the program took to end after SIGTERM, sent a moment after the
// mail server saw its `conexao`-th connection; nullopt when it never came
// that far or did not end in order (status 0) within a minute.
std::optional<std::chrono::milliseconds> EncerrarNaEspera(ProcessoMonitor& monitor,
                                                          const testsupport::SilentServer& servidor, int conexao,
                                                          std::chrono::seconds limite) {
    if (!LojaE2E::Esperar([&] { return servidor.connections() >= conexao || !monitor.Vivo(); }, limite) ||
        !monitor.Vivo())
        return std::nullopt;
    std::this_thread::sleep_for(300ms);  // well into the wait for the greeting
    const auto sinal = std::chrono::steady_clock::now();
    ::kill(monitor.pid(), SIGTERM);
    if (!LojaE2E::Esperar([&] { return !monitor.Vivo(); }, 60s)) return std::nullopt;
    const auto duracao = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sinal);
    if (!WIFEXITED(monitor.Status()) || WEXITSTATUS(monitor.Status()) != 0) return std::nullopt;
    return duracao;
}

// The alert e-mails the monitor sends by itself, each waiting on the
// silent server when the signal comes.
TEST(EmailESinal, ASignalDuringAnAlertEmailEndsTheProgramAtOnce) {
    struct Caso {
        const char* nome;
        int minutoMs;
        std::function<void(LojaE2E&)> preparar;
    };
    const Caso casos[] = {
        // A run finds the certificate expired and sends its alert at once.
        {"the certificate alert", 100,
         [](LojaE2E& loja) {
             WriteFile(loja.Programa() / "tarvimel.ini",
                       "[CONFIG]\r\nFILIAL=01\r\nNDECIMAISVALOR=2\r\nNDECIMAISQUANT=3\r\nTRUNCARRED=T\r\n"
                       "[CERTIF_NFC-E]\r\nCERTIFICADO=nomeCertificado=EMPRESA DEMONSTRACAO LTDA:11222333000181\r\n"
                       "prazoCertificado=01/01/2020 00:00:00\r\n");
         }},
        // The 3-hour timer (9 s here) finds waiting notes emitted two days
        // ago; no run has anything to do meanwhile.
        {"the deadline alert", 50,
         [](LojaE2E& loja) {
             loja.Executar("UPDATE PARANFCE SET TEMPOAPOSEMISSAO = 1 WHERE CODEMPRESA = '01'");
             loja.Executar("UPDATE COMPLNFCE SET STATUSCONTINGENCIA = 'N' WHERE CODEMPRESA = '01'");
             loja.Executar("UPDATE NFSAIDC SET DT_EMISSAO = DT_EMISSAO - 2 WHERE CODEMPRESA = '01'");
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        LojaE2E loja;
        loja.Executar("UPDATE PARANFCE SET GERARALERTAS = 'S' WHERE CODEMPRESA = '01'");
        c.preparar(loja);
        testsupport::SilentServer silencioso;
        loja.UsarServidorEmail(silencioso.port());
        ProcessoMonitor monitor(loja.Programa(), c.minutoMs);
        const auto duracao = EncerrarNaEspera(monitor, silencioso, 1, 120s);
        ASSERT_TRUE(duracao.has_value()) << "status " << monitor.Status() << "; connections "
                                         << silencioso.connections() << ": "
                                         << ReadFile(loja.Programa() / "monitor-1.out");
        std::cout << c.nome << ": ended " << duracao->count() << " ms after SIGTERM\n";
        EXPECT_LT(*duracao, kFimAposSinal);
        EXPECT_FALSE(fs::exists(loja.Programa() / ".Tarvimel.lock"));
        EXPECT_NE(loja.Log().find("Encerrando o monitor: SIGTERM"), std::string::npos);
    }
}

// The settings' OK sends its test e-mail: the dialog says so, "Cancelar"
// stops it and the dialog stays open with no error; OK again, and SIGTERM
// during that wait ends the program at once.
TEST(EmailESinal, TheSettingsTestEmailShowsItselfCancelStopsItAndASignalEndsIt) {
    ServidorX servidor;
    LojaE2E loja;
    testsupport::SilentServer silencioso;
    loja.UsarServidorEmail(silencioso.port());
    ConfiguracoesAbertas tela(loja, servidor);
    ASSERT_NE(tela.dialogo, 0u) << tela.Saida();

    // "&OK": every field passes, the test e-mail goes (OK is off once it
    // has begun, so a repeated press does nothing).
    ASSERT_TRUE(
        TeclarAte(tela.x, tela.dialogo, XK_o, Mod1Mask, [&] { return silencioso.connections() >= 1 || tela.Morto(); }));
    ASSERT_TRUE(tela.monitor.Vivo());
    std::this_thread::sleep_for(300ms);
    servidor.Fotografar(kFotos / "email_teste_enviando.png");
    // While it is sent "Configurar envio e-mail" is hidden: Alt+C is "&Cancelar".
    const auto cancelado = std::chrono::steady_clock::now();
    Teclar(tela.x, tela.dialogo, XK_c, Mod1Mask);
    EXPECT_TRUE(LojaE2E::Esperar([&] { return loja.Log().find("envio interrompido.") != std::string::npos; }, 10s))
        << "\"Cancelar\" did not stop the test e-mail";
    std::cout << "test e-mail stopped " << std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - cancelado)
                                               .count()
              << " ms after \"Cancelar\"\n";
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(Visivel(tela.x, tela.dialogo)) << "\"Cancelar\" closed the dialog";
    EXPECT_FALSE(Visivel(tela.x, JanelaPorTitulo(tela.x, "Erro"))) << "an error was shown for a send the user stopped";
    servidor.Fotografar(kFotos / "email_teste_cancelado.png");

    // OK again, and the program is asked to end meanwhile.
    ASSERT_TRUE(
        TeclarAte(tela.x, tela.dialogo, XK_o, Mod1Mask, [&] { return silencioso.connections() >= 2 || tela.Morto(); }));
    const auto duracao = EncerrarNaEspera(tela.monitor, silencioso, 2, 30s);
    ASSERT_TRUE(duracao.has_value()) << "status " << tela.monitor.Status() << "; connections "
                                     << silencioso.connections();
    std::cout << "settings' test e-mail: ended " << duracao->count() << " ms after SIGTERM\n";
    EXPECT_LT(*duracao, kFimAposSinal);
    EXPECT_FALSE(fs::exists(loja.Programa() / ".Tarvimel.lock"));
}

}  // namespace
