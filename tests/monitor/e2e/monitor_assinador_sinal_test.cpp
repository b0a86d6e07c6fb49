// ctest-label: monitor-run
// ctest-needs: firebird
// The monitor program on an X server while its run waits on the signer:
// SIGTERM ends it in order at once whether the signer hangs on the
// consultation or on the submission or answers the consultation late (the
// hung signer ended, the notes left waiting); and while an answer comes
// late the heartbeat goes on being written.
#include "monitor/e2e/loja_e2e.h"
#include "monitor/e2e/tela_x.h"
#include "foundation/util/texto.h"

using namespace teste2e;

namespace {

using namespace std::chrono_literals;

// Ending a sanitized program on a loaded machine takes a few seconds; a
// wait the signal did not cut lasts 30 s (a late answer) or the signer's
// whole hang. (Measured on an idle machine: well under one second.)
constexpr auto kFimAposSinal = 20s;

// How many times the stand-in ran `verbo`.
size_t Vezes(const LojaE2E& loja, const std::string& verbo) {
    size_t n = 0;
    for (const auto& execucao : loja.Assinador().Invocations()) n += !execucao.empty() && execucao.front() == verbo;
    return n;
}

TEST(AssinadorESinal, ASignalWhileTheRunWaitsOnTheSignerEndsTheProgramAtOnce) {
    struct Caso {
        const char* nome;
        const char* cenario;
        const char* verbo;  // the signer's run being waited on when the signal comes
        bool travado;       // the signer itself hangs (else its answer comes late)
    };
    const Caso casos[] = {
        {"the signer hangs on the consultation", "* consultanota trava 120\n", "consultanota", true},
        {"the signer hangs on the submission", "* envia trava 120\n", "envia", true},
        {"the consultation's answer comes late", "* consultanota atraso 60000\n", "consultanota", false},
    };
    ServidorX servidor;
    LojaE2E loja;
    const std::set<std::string> aguardando = loja.Aguardando();
    ASSERT_FALSE(aguardando.empty());
    size_t encerramentos = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        loja.Assinador().SetScenario(c.cenario);
        const size_t antes = Vezes(loja, c.verbo);
        ProcessoMonitor monitor(loja.Programa(), 1000, servidor.display());
        ASSERT_TRUE(LojaE2E::Esperar([&] { return Vezes(loja, c.verbo) > antes || !monitor.Vivo(); }, 120s));
        ASSERT_TRUE(monitor.Vivo());
        std::this_thread::sleep_for(500ms);  // well into the wait
        const auto sinal = std::chrono::steady_clock::now();
        ::kill(monitor.pid(), SIGTERM);
        ASSERT_TRUE(LojaE2E::Esperar([&] { return !monitor.Vivo(); }, 90s)) << "still running 90 s after SIGTERM";
        const auto duracao = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sinal);
        std::cout << c.nome << ": ended " << duracao.count() << " ms after SIGTERM\n";
        EXPECT_LT(duracao, kFimAposSinal);
        EXPECT_TRUE(WIFEXITED(monitor.Status()) && WEXITSTATUS(monitor.Status()) == 0) << monitor.Status();
        EXPECT_FALSE(fs::exists(loja.Programa() / ".Tarvimel.lock"));
        EXPECT_EQ(loja.Aguardando(), aguardando) << "a note did not stay waiting";
        EXPECT_EQ(Vezes(loja, c.verbo), antes + 1) << "the signer was run again after the signal";
        const std::string log = loja.Log();
        size_t n = 0;
        for (size_t p = log.find("Encerrando o monitor: SIGTERM"); p != std::string::npos;
             p = log.find("Encerrando o monitor: SIGTERM", p + 1))
            ++n;
        EXPECT_EQ(n, ++encerramentos);
        if (c.travado) {
            EXPECT_EQ(loja.Assinador().Running(), 0) << "the hung signer was left running";
            EXPECT_NE(log.find("finalizado: o programa está sendo encerrado."), std::string::npos);
        } else {
            EXPECT_NE(log.find("interrompida: o programa está sendo encerrado."), std::string::npos);
        }
    }
}

// The consultation's answer comes 20 s after the signer ended; the
// heartbeat (one timer minute: a second here) keeps being written meanwhile.
TEST(AssinadorESinal, TheHeartbeatMovesWhileAnAnswerComesLate) {
    ServidorX servidor;
    LojaE2E loja;
    loja.Assinador().SetScenario("* consultanota atraso 20000\n");
    foundation::SqlConnection banco(foundation::ConnectionParams{
        foundation::Trim(ReadFile(loja.Programa() / "Caminho.Dir")), "SYSDBA", monitor::kSenhaPadraoMonitor, ""});
    banco.Open();
    auto batimento = [&] {
        foundation::SqlQuery q(banco, "SELECT FLAGMONITOR FROM PARANFCE WHERE CODEMPRESA = '01'");
        q.Open();
        return q.FieldByName("FLAGMONITOR").IsNull() ? std::string("<null>") : q.FieldByName("FLAGMONITOR").AsString();
    };
    ProcessoMonitor monitor(loja.Programa(), 1000, servidor.display());
    ASSERT_TRUE(LojaE2E::Esperar([&] { return Vezes(loja, "consultanota") > 0 || !monitor.Vivo(); }, 120s));
    ASSERT_TRUE(monitor.Vivo()) << ReadFile(loja.Programa() / "monitor-1.out");
    const auto consulta = std::chrono::steady_clock::now();
    const std::string inicial = batimento();
    const size_t execucoesNaConsulta = loja.Assinador().Invocations().size();
    std::string depois = inicial;
    size_t execucoes = execucoesNaConsulta;
    // The answer is not there before 20 s; the heartbeat moves within a few.
    LojaE2E::Esperar(
        [&] {
            execucoes = loja.Assinador().Invocations().size();
            depois = batimento();
            return depois != inicial;
        },
        12s);
    const auto espera = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - consulta);
    std::cout << "heartbeat " << inicial << " -> " << depois << " " << espera.count()
              << " ms into the late answer\n";
    EXPECT_NE(depois, inicial) << "no heartbeat while the answer was awaited";
    EXPECT_EQ(execucoes, execucoesNaConsulta) << "the heartbeat moved only once the run went on";
    banco.Close();
    ::kill(monitor.pid(), SIGTERM);
    EXPECT_TRUE(LojaE2E::Esperar([&] { return !monitor.Vivo(); }, 60s));
}

}  // namespace
