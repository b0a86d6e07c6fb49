// ctest-label: utils
#include "foundation/ui/exibir_mensagem.h"

#include <gtest/gtest.h>

#include "foundation/ui/logging_user_interface.h"
#include "foundation/ui/pending_events.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/logging/logs.h"
#include "foundation/util/funcoes_pdv.h"
#include "support/temp_dir.h"

using namespace foundation;
using namespace foundation::ui;

namespace {

// Checks message boxes, the wait event they release while open, and the standard messages with
// their focus handling. A recording interface stands in for the screen: tests script its answers,
// call the message functions, then read back what was recorded. The control here counts how often
// it receives focus and can refuse it. Interface, wait event and event-loop hooks are registered
// globally, so tests that set the event or the hooks clear them before their locals disappear.
struct ControleFalso : Controle {
    bool podeFocar = true;
    int focos = 0;
    bool PodeReceberFoco() const override { return podeFocar; }
    void ReceberFoco() override { ++focos; }
};

}  // namespace

TEST(ExibirMensagem, PassesTextKindAndButtonsAndReturnsTheAnswer) {
    ScopedRecordingUserInterface ui;
    // Scripts one answer only. The second box has none waiting and returns mrOk.
    ui->Responder(mrNao);
    EXPECT_EQ(ExibirMensagem("Deseja continuar?", TipoMensagem::Confirmacao, BotoesMensagem::SimNao, 0), mrNao);
    EXPECT_EQ(ExibirMensagem("Falhou", TipoMensagem::Erro, BotoesMensagem::Ok), mrOk);
    auto chamadas = ui->Chamadas();
    ASSERT_EQ(chamadas.size(), 2u);
    EXPECT_EQ(chamadas[0].texto, "Deseja continuar?");
    EXPECT_EQ(chamadas[0].tipoMensagem, TipoMensagem::Confirmacao);
    EXPECT_EQ(chamadas[0].botoes, BotoesMensagem::SimNao);
    EXPECT_EQ(chamadas[1].tipoMensagem, TipoMensagem::Erro);
}

// The user can answer although a device operation blocked the keyboard and
// holds the wait event; both are back as they were afterwards, also when
// the dialog fails.
TEST(ExibirMensagem, FreesKeyboardAndWaitEventWhileShown) {
    ScopedRecordingUserInterface ui;
    TEvento evento;  // held: not free
    SetEventoEspera(&evento);
    BloquearTeclado();
    // Both start at the opposite of what is expected, so a responder that never runs fails the
    // test.
    bool tecladoDuranteDialogo = true, eventoLivreDuranteDialogo = false;
    // The responder runs while the dialog counts as open, the one moment when the temporary
    // release can be seen.
    ui->DefinirRespondente([&](const RecordingUserInterface::Chamada&) {
        tecladoDuranteDialogo = TecladoBloqueado();
        eventoLivreDuranteDialogo = evento.livre;
        return mrSim;
    });
    EXPECT_EQ(ExibirMensagem("?", TipoMensagem::Confirmacao, BotoesMensagem::SimNao), mrSim);
    EXPECT_FALSE(tecladoDuranteDialogo);
    EXPECT_TRUE(eventoLivreDuranteDialogo);
    EXPECT_TRUE(TecladoBloqueado());
    EXPECT_FALSE(evento.livre);

    // The exception leaves through ExibirMensagem, so keyboard and event must be put back during
    // unwinding too.
    ui->DefinirRespondente([](const RecordingUserInterface::Chamada&) -> int { throw std::runtime_error("x"); });
    EXPECT_THROW(ExibirMensagem("?", TipoMensagem::Alerta, BotoesMensagem::Ok), std::runtime_error);
    EXPECT_TRUE(TecladoBloqueado());
    EXPECT_FALSE(evento.livre);

    // Without a blocked keyboard or a held event nothing is touched.
    DesbloquearTeclado();
    evento.livre = true;
    ui->DefinirRespondente({});
    ExibirMensagem("!", TipoMensagem::Informacao, BotoesMensagem::Ok);
    EXPECT_FALSE(TecladoBloqueado());
    EXPECT_TRUE(evento.livre);
    // The registered pointer refers to a local variable and must not outlive it.
    SetEventoEspera(nullptr);
}

TEST(ExibirMensagem, WaitEventIsABinarySemaphoreOverTheEventLoop) {
    TEvento evento;
    int eventos = 0;
    SetProcessPendingEvents([&] { ++eventos; });
    // Another handler frees the event while the waiter turns the loop.
    SetWaitForNextEvent([&] {
        // The event starts held, so the waiter keeps turning the loop; the third turn frees it and
        // ends the wait.
        if (++eventos == 3) evento.livre = true;
    });
    AguardarEvento(evento);
    // Waiting takes the event again, so it is held once more when the call returns.
    EXPECT_FALSE(evento.livre);
    EXPECT_EQ(eventos, 3);
    SinalizarEvento(evento);
    EXPECT_TRUE(evento.livre);
    // Signalling frees the event and also processes pending events once, taking the count from 3
    // to 4.
    EXPECT_EQ(eventos, 4);
    // Both hooks capture locals by reference, so they are emptied before the test ends.
    SetProcessPendingEvents({});
    SetWaitForNextEvent({});
}

TEST(TMessageUtil, StandardMessagesFocusTheControlAfterwards) {
    ScopedRecordingUserInterface ui;
    ControleFalso controle;
    EXPECT_TRUE(TMessageUtil::Alerta("a", &controle));
    EXPECT_TRUE(TMessageUtil::Erro("e"));
    EXPECT_TRUE(TMessageUtil::Informacao("i", &controle));
    controle.podeFocar = false;
    EXPECT_TRUE(TMessageUtil::Alerta("a2", &controle));
    // Only "a" and "i" count: "e" had no control and "a2" met one that refuses focus. The refusal
    // does not hold back the message itself.
    EXPECT_EQ(controle.focos, 2);
    EXPECT_EQ(ui->Textos(RecordingUserInterface::Tipo::MensagemPadrao), (std::vector<std::string>{"a", "e", "i", "a2"}));

    // The scripted No serves one question; "c2" gets the default Yes.
    ui->ResponderConfirmacao(false);
    EXPECT_FALSE(TMessageUtil::Confirmacao("c1"));
    EXPECT_TRUE(TMessageUtil::Confirmacao("c2"));
    controle.podeFocar = true;
    ui->ResponderConfirmacao(false);
    EXPECT_FALSE(TMessageUtil::ConfirmacaoComFoco("c3", &controle));
    // Focus moves even though the answer was No, from 2 to 3.
    EXPECT_EQ(controle.focos, 3);
}

// Without a registered interface nobody is asked: messages go to the
// program's log and questions answer Yes, as a console process does.
TEST(TMessageUtil, UnattendedRunLogsAndAnswersYes) {
    testsupport::ProgramFolderGuard pasta;
    ScopedClock relogio(DateTime::FromParts(2024, 6, 1, 8, 0, 0));
    ResetLogsForTests();
    IniciarLog("Teste", "S");
    // With nothing registered, the getter hands out a logging interface rather than null.
    SetUserInterface(nullptr);
    EXPECT_NE(dynamic_cast<LoggingUserInterface*>(GetUserInterface().get()), nullptr);
    EXPECT_TRUE(TMessageUtil::Confirmacao("Apagar?"));
    EXPECT_EQ(ExibirMensagem("Falha na conexão", TipoMensagem::Erro, BotoesMensagem::Ok), mrOk);
    // The unattended answer follows the buttons: mrOk for a plain Ok box, mrSim for Yes/No.
    EXPECT_EQ(ExibirMensagem("Sim?", TipoMensagem::Confirmacao, BotoesMensagem::SimNao), mrSim);
    GetUserInterface()->Notify("Monitor", "3 notas transmitidas");
    ResetLogsForTests();
    // The file name joins the name given to IniciarLog with the fixed clock's day, which is why
    // the clock is set first.
    const std::string log = testsupport::ReadFile(pasta.path() / "log" / "LogTeste20240601.txt");
    EXPECT_NE(log.find("INFO   : [TMessageUtil                    ] Confirmação: Apagar?"), std::string::npos) << log;
    EXPECT_NE(log.find("ERRO   : [TFFormMessage                   ] Erro: Falha na conexão"), std::string::npos) << log;
    EXPECT_NE(log.find("[*] Monitor: 3 notas transmitidas"), std::string::npos) << log;
}
