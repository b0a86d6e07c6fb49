// ctest-label: pos-transmission
// ctest-needs: firebird
// The transmission window on the real engine and the signer stand-in: a
// signer that answers at once, and one that never answers and is stopped,
// after which the consultation (or the contingency switch) decides.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <set>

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
    emission::ScopedTempoAssinador tempoReal{emission::TempoAssinador{}};
    loja.assinador_.SetScenario("* * trava 3600\n");  // every verb
    auto motor = PontoDeVenda(loja);
    loja.config_.TempoLimiteTransmissao = 10;
    devices::TFEnviarNFCE janela(false, motor, std::make_unique<testpos::VisaoGravada>());
    std::string resultado = "?";
    const auto inicio = std::chrono::steady_clock::now();
    janela.ProcessarEmissao(loja.config_, loja.conexao_, "123", "1", resultado);
    const auto segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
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

}  // namespace
