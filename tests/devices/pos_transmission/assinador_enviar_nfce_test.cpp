// ctest-label: pos-transmission
// ctest-needs: firebird
// The transmission window on the real engine and the signer stand-in: a
// signer that answers at once, and one that never answers and is stopped,
// after which the consultation (or the contingency switch) decides.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include "devices/base/contexto_pdv.h"
#include "devices/nfce/enviar_nfce.h"
#include "emission/flows/loja_transmissao.h"
#include "foundation/database/conexao.h"
#include "foundation/ui/recording_user_interface.h"
#include "sefaz_falsa.h"

namespace {

using namespace testtransmissao;

class AssinadorEnviarNFCETest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SemBancoNaPublicacao(); }
    void TearDown() override {
        devices::LimparContextoPDV();
    }

    // The point of sale of the shop, in offline contingency, and the real
    // engine but for the generation: the note is already signed and batched.
    static devices::MotorEnviarNFCE PontoDeVenda(Loja& loja) {
        loja.config_.Contingencia = true;
        auto pdv = std::make_shared<devices::TConfigPDV>();
        pdv->CaminhoBancoPDV = loja.db_.path().string();
        pdv->UsuarioBancoPDV = loja.db_.user();
        pdv->SenhaBancoPDV = loja.db_.password();
        devices::SetConfigPDV(pdv);
        auto motor = devices::MotorEnviarNFCE::Padrao();
        motor.GerarXML = [](foundation::SqlConnection&, const std::string&, const std::string&, emission::TConfigECF&,
                            emission::NotasLote& notas, std::string&) { notas = emission::NotasLote{{"123"}, {"1"}, {kChave}}; };
        return motor;
    }

    // The note emitted through the window with real-time waits and the
    // shortest time-out (10 s); the seconds the cashier waited.
    static double EmitirComTempoReal(Loja& loja, std::string& resultado) {
        emission::ScopedTempoAssinador tempoReal{emission::TempoAssinador{}};
        auto motor = PontoDeVenda(loja);
        loja.config_.TempoLimiteTransmissao = 10;
        devices::TFEnviarNFCE janela(false, motor, std::make_unique<testpos::VisaoGravada>());
        resultado = "?";
        const auto inicio = std::chrono::steady_clock::now();
        janela.ProcessarEmissao(loja.config_, loja.conexao_, "123", "1", resultado);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
};

TEST_F(AssinadorEnviarNFCETest, FastAndNeverAnsweringSigner) {
    struct Caso {
        const char* nome;
        std::string cenario;
        std::set<std::string> travados;  // the verbs the scenario holds
        std::string esperado;
        std::string status;
        int consultas;
    };
    const std::vector<Caso> casos = {
        {"answers at once", "", {}, "", "A", 0},
        {"never answers, the consultation finds it authorised", "* envia trava 60\n* consultanota autoriza\n",
         {"envia"}, "", "A", 1},
        {"never answers, nor does the consultation: contingency", "* envia trava 60\n* consultanota trava 60\n",
         {"envia", "consultanota"}, "CONTINGENCIA", "T", 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        foundation::ui::ScopedRecordingUserInterface ui;
        Loja loja;
        loja.assinador_.SetScenario(c.cenario);
        auto motor = PontoDeVenda(loja);
        // A countdown long enough for any answer on a loaded machine, whose
        // steps hurry once the signer of the phase is held: only a signer
        // that never answers runs it out.
        loja.config_.TempoLimiteTransmissao = 600;
        devices::TFEnviarNFCE* janelaPtr = nullptr;
        motor.Aguardar = [&loja, &c, &janelaPtr] {
            const std::string fase = janelaPtr->Consultando ? "consultanota" : "envia";
            const auto verbos = loja.Verbos();
            const bool preso = !verbos.empty() && verbos.back() == fase && c.travados.count(fase) > 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(preso ? 1 : 500));
        };
        devices::TFEnviarNFCE janela(false, motor, std::make_unique<testpos::VisaoGravada>());
        janelaPtr = &janela;
        std::string resultado = "?";
        janela.ProcessarEmissao(loja.config_, loja.conexao_, "123", "1", resultado);
        EXPECT_EQ(resultado, c.esperado);
        EXPECT_EQ(loja.Coluna("STATUS"), c.status);
        EXPECT_EQ(loja.Vezes("consultanota"), c.consultas);
        EXPECT_TRUE(ui->Chamadas().empty());
    }
}

// With real-time waits and a signer that says nothing and never ends, the
// cashier waits for the two countdowns and no longer: a worker whose signer
// the window stopped gives its answer wait up instead of polling for a file
// nobody will write.
TEST_F(AssinadorEnviarNFCETest, SilentHangingSignerReachesContingencyWithinTheCountdowns) {
    foundation::ui::ScopedRecordingUserInterface ui;
    Loja loja;
    loja.assinador_.SetScenario("* * trava 3600\n");  // every verb
    std::string resultado;
    const double segundos = EmitirComTempoReal(loja, resultado);
    EXPECT_EQ(resultado, "CONTINGENCIA");
    EXPECT_EQ(loja.Coluna("STATUS"), "T");
    EXPECT_EQ(loja.Vezes("consultanota"), 1);
    // Two countdowns of 10 s, and a few seconds for the stops and a loaded
    // machine; the answer waits (30 s each) must not be among them.
    EXPECT_LT(segundos, 35.0);
    std::cout << "contingency after " << segundos << " s\n";
    EXPECT_EQ(loja.assinador_.Running(), 0);
    EXPECT_TRUE(ui->Chamadas().empty());
}

// Whether a process still runs (a zombie does not).
bool Vivo(pid_t pid) {
    if (::kill(pid, 0) != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string linha;
    std::getline(stat, linha);
    const auto fim = linha.rfind(')');
    return fim == std::string::npos || fim + 2 >= linha.size() || linha[fim + 2] != 'Z';
}

// Once the first countdown has run out the window stops the worker's
// signer, whichever call of the transmission it is in and whatever program
// it is: the worker then starts no signer and waits for nothing more (no
// further result asked, no pause between re-readings, no rescue
// consultation, which would also count against the hour's limit), so the
// cashier waits for the two countdowns and a few seconds, real-time waits
// and a 10-second time-out. The consultation hangs too: contingency.
TEST_F(AssinadorEnviarNFCETest, AStoppedWorkerStartsAndWaitsForNothing) {
    struct Caso {
        const char* nome;
        std::string cenario;
        std::string tipoTransmissao;
        int resultados;       // runs of "resultado" (-1: not counted)
        bool envoltorio;      // the signer is a shell script that sleeps in a child of its own
    };
    const std::vector<Caso> casos = {
        {"103, the result hanging", "* resultado trava 3600\n* consultanota trava 3600\n", "N", 1, false},
        {"103, the result in processing every time", "* resultado processando 16\n* consultanota trava 3600\n", "N",
         -1, false},
        {"105 synchronous, re-read until the stop", "* envia sincrono\n* envia lote 105\n* consultanota trava 3600\n",
         "S", 0, false},
        {"a launcher script that never ends", "", "N", -1, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        foundation::ui::ScopedRecordingUserInterface ui;
        Loja loja;
        loja.assinador_.SetScenario(c.cenario);
        loja.Executar("UPDATE PARANFCE SET TIPOTRANSMISSAO = '" + c.tipoTransmissao + "' WHERE CODEMPRESA = '01'");
        const fs::path pids = loja.programa_.path() / "envoltorio.pids";
        if (c.envoltorio) {
            // Started under the signer's name, it is no process of the
            // signer's file: only its process group names it.
            fs::remove(loja.assinador_.program());
            std::ofstream script(loja.assinador_.program());
            script << "#!/bin/sh\necho $$ >> '" << pids.string() << "'\nsleep 40 &\necho $! >> '" << pids.string()
                   << "'\nwait\n";
            script.close();
            fs::permissions(loja.assinador_.program(), fs::perms::owner_all);
        }
        std::string resultado;
        const double segundos = EmitirComTempoReal(loja, resultado);
        std::cout << c.nome << ": contingency after " << segundos << " s\n";
        EXPECT_EQ(resultado, "CONTINGENCIA");
        EXPECT_EQ(loja.Coluna("STATUS"), "T");
        // Two countdowns of 10 s, and a few seconds for the stops and a
        // loaded machine.
        EXPECT_LT(segundos, 32.0);
        EXPECT_TRUE(ui->Chamadas().empty());
        if (c.envoltorio) {
            std::ifstream lidos(pids);
            std::vector<pid_t> processos;
            for (pid_t pid = 0; lidos >> pid;) processos.push_back(pid);
            EXPECT_GE(processos.size(), 2u);
            // The group was ended before the window went on; a moment for
            // the system to reap what was left to it.
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            auto vivos = [&] { return std::count_if(processos.begin(), processos.end(), Vivo); };
            while (vivos() > 0 && std::chrono::steady_clock::now() < limite)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(vivos(), 0) << "a process of the launcher was left running";
            continue;
        }
        EXPECT_EQ(loja.assinador_.Running(), 0);
        EXPECT_EQ(loja.Vezes("consultanota"), 1) << "a consultation was started after the stop";
        EXPECT_EQ(loja.Coluna("CONTACONSULTA"), "1");
        if (c.resultados >= 0) {
            EXPECT_EQ(loja.Vezes("resultado"), c.resultados) << "a result was asked after the stop";
        }
    }
}

}  // namespace
