// ctest-label: publication
// The life of the publication thread without a database: its passes are
// replaced by counting ones, so that this program also runs under
// ThreadSanitizer (scripts/test builds it in build/tsan).
#include "emission/publish/thread_transmissao_nfe_ws.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/database/sql_connection.h"
#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"
#include "support/temp_dir.h"

using namespace emission;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// Counts passes, remembers the kinds it saw and the threads it ran on,
// and fails the pass given.
class ThreadDeTeste : public TThreadTransmissaoNFeWSZyn {
public:
    // Passes are counted from 1, so the default 0 matches none of them and no failure is
    // simulated.
    explicit ThreadDeTeste(milliseconds intervalo, int falharNoPasse = 0)
        : TThreadTransmissaoNFeWSZyn(intervalo), falharNoPasse_(falharNoPasse) {
        setFabricaConexao([] {
            foundation::ConnectionParams p;
            p.database = "/nao/existe.fdb";  // never opened by these passes
            return std::make_unique<foundation::SqlConnection>(p);
        });
    }
    // The thread calls the overrides below and uses this class's members, so it must be stopped
    // here; by the time the base destructor runs, they are already gone.
    ~ThreadDeTeste() override { finalizar(); }

    std::atomic<int> chamadas{0};
    std::atomic<int> ultimoTipo{-1};
    std::atomic<bool> outraThread{false};

protected:
    bool existemPendentes() override {
        const auto id = std::this_thread::get_id();
        std::thread::id esperado{};
        // The first call finds the empty id and stores its own. Later calls fail the exchange,
        // which loads the stored id into esperado for the comparison. The weak form could fail
        // without reason, leave esperado empty and report another thread wrongly.
        if (!primeira_.compare_exchange_strong(esperado, id) && esperado != id) outraThread = true;
        conexao();  // the pass has its connection
        return true;
    }
    void transmitirPendentes() override {
        // Counted before the throw, so a failing pass is in chamadas but not in passesConcluidos:
        // failing the third gives 3 and 2.
        const int n = ++chamadas;
        ultimoTipo = tipo();
        if (n == falharNoPasse_) throw foundation::Erro("falha simulada no passe " + std::to_string(n));
    }

private:
    int falharNoPasse_;
    std::atomic<std::thread::id> primeira_{};
};

// Checks every 5 ms until the condition holds or the limit passes. The last evaluation decides the
// result, so a condition met right at the limit still counts.
bool Aguardar(const std::function<bool()>& condicao, milliseconds limite = milliseconds(10000)) {
    const auto fim = steady_clock::now() + limite;
    while (!condicao() && steady_clock::now() < fim) std::this_thread::sleep_for(milliseconds(5));
    return condicao();
}

class ThreadPublicacao : public ::testing::Test {
protected:
    ~ThreadPublicacao() override { foundation::ResetLogsForTests(); }
    testsupport::ProgramFolderGuard pasta_;
};

TEST_F(ThreadPublicacao, IniciarDeVariasThreadsComecaUmaSoEMudaOTipo) {
    ThreadDeTeste t(milliseconds(2));
    std::vector<std::thread> chamadores;
    for (int i = 0; i < 8; ++i) {
        chamadores.emplace_back([&t, i] {
            // 8 threads make 50 calls each, 400 in all, with the kinds 0 to 3 mixed among them.
            for (int j = 0; j < 50; ++j) t.iniciar("01", "05/03/24", (i + j) % 4);
        });
    }
    for (auto& c : chamadores) c.join();
    t.iniciar("01", "05/03/24", 3);
    const int antes = t.chamadas.load();
    // A pass already under way may still carry an older kind, so three more are awaited. With
    // antes at 10 the wait ends at 13, when pass 12 has stored its kind.
    ASSERT_TRUE(Aguardar([&] { return t.chamadas.load() > antes + 2; }));
    EXPECT_EQ(t.ultimoTipo.load(), 3);
    EXPECT_FALSE(t.outraThread.load());
    EXPECT_TRUE(t.iniciada());
    EXPECT_TRUE(t.finalizar(milliseconds(2000)));
    EXPECT_TRUE(t.encerrada());
    EXPECT_TRUE(t.motivoEncerramento().empty());
}

TEST_F(ThreadPublicacao, UmaFalhaEncerraAThreadEOsIniciarSeguintesNaoFazemMal) {
    ThreadDeTeste t(milliseconds(1), 3);
    t.iniciar("01", "05/03/24", 0);
    ASSERT_TRUE(Aguardar([&] { return t.encerrada(); }));
    EXPECT_EQ(t.chamadas.load(), 3);
    EXPECT_EQ(t.passesConcluidos(), 2);
    EXPECT_EQ(t.motivoEncerramento(),
              "Ao transmitir a fila de notas eletrônicas para o webservice, o seguinte erro foi encontrado:\r"
              "falha simulada no passe 3");
    std::vector<std::thread> chamadores;
    for (int i = 0; i < 4; ++i) {
        chamadores.emplace_back([&t, i] {
            for (int j = 0; j < 20; ++j) t.iniciar("01", "05/03/24", i);
        });
    }
    for (auto& c : chamadores) c.join();
    // Fifty times the interval, enough for a thread started again by mistake to show up as a
    // fourth pass.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(t.chamadas.load(), 3);
    EXPECT_TRUE(t.finalizar(milliseconds(100)));
}

TEST_F(ThreadPublicacao, FinalizarAcordaAEsperaDeDezMinutos) {
    ThreadDeTeste t(TThreadTransmissaoNFeWSZyn::kIntervalo);
    t.iniciar("01", "05/03/24", 0);
    ASSERT_TRUE(Aguardar([&] { return t.passesConcluidos() == 1; }));
    // Gives the thread time to go from the finished pass into its long wait, which is the state to
    // be interrupted.
    std::this_thread::sleep_for(milliseconds(50));
    const auto inicio = steady_clock::now();
    std::thread outro([&] { t.finalizar(milliseconds(2000)); });  // two at once
    EXPECT_TRUE(t.finalizar(milliseconds(2000)));
    outro.join();
    // Stricter than the 2000 ms given to finalizar, so the thread must have been woken rather than
    // the limit used up.
    EXPECT_LT(steady_clock::now() - inicio, milliseconds(1000));
    EXPECT_EQ(t.passesConcluidos(), 1);
}

TEST_F(ThreadPublicacao, SemConexaoNaoHaPasse) {
    ThreadDeTeste t(milliseconds(1));
    // Replaces the factory set by the constructor, and must come before iniciar so that the thread
    // finds the null connection.
    t.setFabricaConexao([] { return std::unique_ptr<foundation::SqlConnection>(); });
    t.iniciar("01", "05/03/24", 0);
    ASSERT_TRUE(Aguardar([&] { return t.encerrada(); }));
    // Only transmitirPendentes counts here, so zero means that nothing reached the sending step.
    EXPECT_EQ(t.chamadas.load(), 0);
    EXPECT_NE(t.motivoEncerramento().find("não tem conexão com o banco de dados"), std::string::npos)
        << t.motivoEncerramento();
}

TEST_F(ThreadPublicacao, DestruirSemFinalizarEsperaAThread) {
    auto t = std::make_unique<ThreadDeTeste>(milliseconds(1));
    t->iniciar("01", "05/03/24", 0);
    // Waiting for a finished pass makes sure that the thread was really running when its object is
    // destroyed.
    ASSERT_TRUE(Aguardar([&] { return t->passesConcluidos() > 0; }));
    // Runs the destructor, which calls finalizar. Getting past this line is the check, since a
    // crash or a hang would never reach SUCCEED.
    t.reset();
    SUCCEED();
}

}  // namespace
