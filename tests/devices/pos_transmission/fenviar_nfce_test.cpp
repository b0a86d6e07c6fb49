// ctest-label: pos-transmission
// The transmission window as a Qt window: a real modal event loop runs the
// emission, the workers' hand-backs arrive through it, and it closes itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "devices/nfce/enviar_nfce.h"
#include "devices/nfce/qt/fenviar_nfce.h"
#include "foundation/ui/logging_user_interface.h"
#include "foundation/ui/pending_events.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/ui/user_interface.h"
#include "sefaz_falsa.h"

namespace {

int argc = 1;
char nome[] = "fenviar_nfce_test";
char* argv[] = {nome, nullptr};

class FEnviarNFCETest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override { devices::qt::RegistrarJanelaEnviarNFCE(); }
    void TearDown() override {
        devices::RegistrarVisaoEnviarNFCE(nullptr);
        // Each test starts as a host that installed no hooks of its own.
        foundation::ui::SetProcessPendingEvents(nullptr);
        foundation::ui::SetWaitForNextEvent(nullptr);
    }
};

TEST_F(FEnviarNFCETest, TheModalWindowRunsTheEmissionAndClosesItself) {
    foundation::ui::ScopedRecordingUserInterface ui;
    testpos::Roteiro r;
    r.transmissao = testpos::Assinador::Nunca;
    r.respostaTransmissao = "falhou";
    r.statusConsulta = "100";
    testpos::SefazFalsa sefaz(r);
    std::vector<std::string> vistos;
    std::string tela = qEnvironmentVariable("NFCE_SCREENSHOT").toStdString();
    auto motor = sefaz.Motor();
    devices::TFEnviarNFCE* janelaPtr = nullptr;
    auto aguardar = motor.Aguardar;
    // Looks at the window once per countdown step, while it is shown.
    motor.Aguardar = [&, aguardar] {
        aguardar();
        auto& visao = static_cast<devices::qt::TFEnviarNFCEJanela&>(janelaPtr->Visao());
        vistos.push_back(visao.Mensagem());
        if (!tela.empty() && vistos.size() == 3) visao.grab().save(QString::fromStdString(tela));
    };
    devices::TFEnviarNFCE janela(false, motor);
    janelaPtr = &janela;
    auto* visao = dynamic_cast<devices::qt::TFEnviarNFCEJanela*>(&janela.Visao());
    ASSERT_NE(visao, nullptr);
    EXPECT_EQ(visao->size(), QSize(338, 175));
    EXPECT_TRUE(visao->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(visao->LbMensagem()->geometry(), QRect(3, 129, 334, 45));
    EXPECT_EQ(visao->Mensagem(), "Gerando Danfe");
    EXPECT_EQ(devices::qt::TFEnviarNFCEJanela::LocalizarComponente(visao, "LbMensagem"), visao->LbMensagem());
    EXPECT_EQ(devices::qt::TFEnviarNFCEJanela::LocalizarComponente(visao, "CnThreadTrans"), nullptr);

    emission::TConfigECF config;
    foundation::SqlConnection conexao{foundation::ConnectionParams{}};
    std::string resultado = "?";
    janela.ProcessarEmissao(config, conexao, "00000123", "1", resultado);
    EXPECT_EQ(resultado, "");
    EXPECT_FALSE(visao->isVisible());
    EXPECT_TRUE(sefaz.Houve("aplicar-consulta 00000123"));
    ASSERT_GE(vistos.size(), 10u);
    EXPECT_EQ(vistos.front(), "Gerando XML.");  // the label before the first step
    // Every step of the transmission's countdown but the one that showed
    // the engine's own progress text.
    EXPECT_GE(std::count_if(vistos.begin(), vistos.end(),
                            [](const std::string& m) { return m.rfind("Transmitindo XML. (", 0) == 0; }),
              8);
    // The consultation answers soon: its countdown was the last thing shown.
    EXPECT_EQ(visao->Mensagem().rfind("Consultando nota emitida. (", 0), 0u) << visao->Mensagem();
}

// A host that only registers the window (it installs no hooks of its own)
// still has a live window: at every countdown step the window has handled
// what was queued for it since the step before.
TEST_F(FEnviarNFCETest, ARegisteredWindowHandlesItsEventsAtEveryStep) {
    foundation::ui::ScopedRecordingUserInterface ui;
    testpos::Roteiro r;
    r.transmissao = testpos::Assinador::Nunca;
    r.consulta = testpos::Assinador::Nunca;
    r.respostaTransmissao = "falhou";
    testpos::SefazFalsa sefaz(r);
    auto motor = sefaz.Motor();
    devices::TFEnviarNFCE* janelaPtr = nullptr;
    int postadas = 0;
    int atendidas = 0;
    std::vector<int> atrasadas;  // the steps that found the previous call still queued
    auto aguardar = motor.Aguardar;
    motor.Aguardar = [&, aguardar] {
        aguardar();
        if (atendidas != postadas) atrasadas.push_back(postadas);
        auto& visao = static_cast<devices::qt::TFEnviarNFCEJanela&>(janelaPtr->Visao());
        QMetaObject::invokeMethod(&visao, [&] { ++atendidas; }, Qt::QueuedConnection);
        ++postadas;
    };
    devices::TFEnviarNFCE janela(false, motor);
    janelaPtr = &janela;
    emission::TConfigECF config;
    foundation::SqlConnection conexao{foundation::ConnectionParams{}};
    std::string resultado = "?";
    janela.ProcessarEmissao(config, conexao, "00000123", "1", resultado);
    EXPECT_EQ(resultado, "CONTINGENCIA");
    // Both countdowns ran out: ten steps each.
    EXPECT_GE(postadas, 20);
    EXPECT_TRUE(atrasadas.empty()) << atrasadas.size() << " of " << postadas << " steps found their call unhandled";
}

// The window turns the loop through the program's hook: a handler that runs
// meanwhile answers to the program's user interface, not to the unattended
// task whose emission waits.
TEST_F(FEnviarNFCETest, TheWindowTurnsTheLoopThroughTheProgramsHook) {
    int voltas = 0;
    foundation::ui::SetProcessPendingEvents([&] {
        ++voltas;
        QCoreApplication::processEvents();
    });
    const auto programa = foundation::ui::ScopedThreadUserInterface::Processo();
    std::shared_ptr<foundation::ui::UserInterface> atendeu;
    devices::qt::TFEnviarNFCEJanela janela;
    {
        foundation::ui::ScopedThreadUserInterface tarefa(std::make_shared<foundation::ui::LoggingUserInterface>());
        QMetaObject::invokeMethod(
            &janela, [&] { atendeu = foundation::ui::GetUserInterface(); }, Qt::QueuedConnection);
        janela.ProcessarEventos();
    }
    foundation::ui::SetProcessPendingEvents(nullptr);
    EXPECT_EQ(voltas, 1);
    EXPECT_EQ(atendeu, programa);
}

}  // namespace
