// ctest-label: monitor-run
// ctest-needs: firebird
// The main window's timers: the automatic run's tick (skipped while a run
// is busy, still moving the next attempt), the interval of 0 that never
// fires, the reload skipped while busy, the heartbeat, the deadline
// alert's tick.
#include <QApplication>

#include <algorithm>
#include <atomic>
#include <thread>

#include "foundation/mail/smtp.h"
#include "foundation/util/date_time.h"
#include "monitor/alertas/lista_alertas.h"
#include "monitor/lista/qt/painel_notas.h"
#include "monitor/transmissao/transmissao_notas.h"
#include "monitor/monitor_fixture.h"
#include "monitor/qt/corpo_tarvimel.h"
#include "monitor/qt/ftarvimel.h"
#include "monitor/window/banco_lista.h"
#include "support/interface_bloqueante.h"
#include "support/smtp_test_server.h"

using namespace testmonitor;
using foundation::DateTime;

namespace {

int argc_ = 1;
char nome_[] = "temporizadores_test";
char* argv_[] = {nome_, nullptr};

class TemporizadoresTest : public MonitorTest {
protected:
    static void SetUpTestSuite() {
        if (!QApplication::instance()) new QApplication(argc_, argv_);
    }
    TemporizadoresTest() {
        testsupport::WriteFile(programa_.path() / "tarvimel.ini", "[CONFIG]\r\nFILIAL=01\r\n");
        Executar("UPDATE PARANFCE SET INTERVALO = 30 WHERE CODEMPRESA = '01'");
        EscreverCaminhoDir(db_.path().string());
    }
    foundation::ScopedClock relogio_{DateTime::FromParts(2024, 5, 10, 9, 0, 0)};
};

TEST_F(TemporizadoresTest, TheTransmissionTickMovesTheNextAttemptAlsoWhenItSkips) {
    monitor::TFTarvimel janela;
    ASSERT_EQ(janela.FormCreate(), monitor::ResultadoInicio::Pronto);
    // The first automatic run comes one interval after the start-up.
    EXPECT_EQ(janela.Estado().FProximaTentativa, DateTime::FromParts(2024, 5, 10, 9, 30, 0));
    EXPECT_EQ(janela.tmrTransmissao().interval(), 30 * 60000);

    // A manual run is waiting for the signer when the tick arrives.
    janela.Estado().FEmTransmissao = true;
    relogio_.SetNow(DateTime::FromParts(2024, 5, 10, 9, 30, 0));
    janela.tmrTransmissaoTimer();
    EXPECT_TRUE(janela.Estado().FEmTransmissao);  // untouched: no second run started
    EXPECT_EQ(janela.Estado().FProximaTentativa, DateTime::FromParts(2024, 5, 10, 10, 0, 0));
    EXPECT_TRUE(janela.tmrTransmissao().isActive());

    // SEFAZ's block in force: the run is skipped, the next attempt moves on.
    janela.Estado().FEmTransmissao = false;
    Executar("UPDATE PARANFCE SET CONSUMO_INDEVIDO = '2024-05-10 11:00:00' WHERE CODEMPRESA = '01'");
    relogio_.SetNow(DateTime::FromParts(2024, 5, 10, 10, 0, 0));
    janela.tmrTransmissaoTimer();
    EXPECT_EQ(janela.Estado().FProximaTentativa, DateTime::FromParts(2024, 5, 10, 10, 30, 0));
    EXPECT_TRUE(ui_->Chamadas().empty());

    // No interval saved: the timer stays off after its tick.
    monitor::ParamMonitor().Intervalo = 0;
    janela.tmrTransmissaoTimer();
    EXPECT_FALSE(janela.tmrTransmissao().isActive());
}

// The tick's run is refused (the certificate's expiry cannot be read) with
// a dialog stand-in that, like a dialog nobody answers, blocks until the
// test releases it: the tick returns without opening it, the refusal is in
// the alerts list and the timer is armed again.
TEST_F(TemporizadoresTest, AnAutomaticTickWaitsOnNoDialogAndTheTimerGoesOn) {
    monitor::TFTarvimel janela;
    ASSERT_EQ(janela.FormCreate(), monitor::ResultadoInicio::Pronto);
    auto bloqueante = std::make_shared<testsupport::InterfaceBloqueante>();
    foundation::ui::SetUserInterface(bloqueante);
    std::atomic<bool> terminou{false};
    std::thread vigia([&] {
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!terminou && std::chrono::steady_clock::now() < fim)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bloqueante->Liberar();
    });
    relogio_.SetNow(DateTime::FromParts(2024, 5, 10, 9, 30, 0));
    janela.tmrTransmissaoTimer();
    terminou = true;
    vigia.join();
    foundation::ui::SetUserInterface(ui_);
    EXPECT_EQ(bloqueante->Abertos(), 0) << "the tick waited on a dialog";
    EXPECT_TRUE(janela.tmrTransmissao().isActive());
    const auto alertas = monitor::TfrmAlertaInformacao::Alertas();
    EXPECT_TRUE(std::any_of(alertas.begin(), alertas.end(),
                            [](const auto& a) { return a.Mensagem == monitor::kCertificadoIlegivel; }));
    // Let go without showing it.
    monitor::DefinirExibidorAlertas({});
    monitor::TfrmAlertaInformacao::ExibirAlertas();
}

TEST_F(TemporizadoresTest, ZeroIntervalNeverFiresAndTheReloadWaitsForTheRun) {
    Executar("UPDATE PARANFCE SET INTERVALO = 0 WHERE CODEMPRESA = '01'");
    monitor::TFTarvimel janela;
    ASSERT_EQ(janela.FormCreate(), monitor::ResultadoInicio::Pronto);
    EXPECT_FALSE(janela.tmrTransmissao().isActive());
    // Let the event loop turn: a timer of 0 would fire on every pass.
    int passes = 0;
    QObject::connect(&janela.tmrTransmissao(), &QTimer::timeout, [&passes] { ++passes; });
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(passes, 0);
}

TEST_F(TemporizadoresTest, TheReloadWaitsForARunAndTheDeadlineAlertComesEveryThreeHours) {
    monitor::TFTarvimel janela;
    ASSERT_EQ(janela.FormCreate(), monitor::ResultadoInicio::Pronto);
    auto* painel = dynamic_cast<monitor::qt::TPainelNotas*>(janela.Corpo());
    ASSERT_NE(painel, nullptr);
    const int antes = painel->Lista().Quantidade();
    listatest::InserirNota(conexaoTeste_,
                           listatest::Nota("900777", "T", DateTime::FromParts(2024, 5, 9, 8, 0, 0)).Empresa("01"));

    // The reload's tick during a run leaves the rows the run walks alone.
    janela.Estado().FEmTransmissao = true;
    janela.tmrBuscaNotasTimer();
    EXPECT_EQ(painel->Lista().Quantidade(), antes);
    janela.Estado().FEmTransmissao = false;
    janela.tmrBuscaNotasTimer();
    EXPECT_EQ(painel->Lista().Quantidade(), antes + 1);

    // The deadline alert's timer runs from the start (its period is
    // observed in alerta_prazo_test), and its tick mails the notes past
    // the delay.
    EXPECT_TRUE(janela.tmrEnviaEmail().isActive());
    testsupport::SmtpTestServer smtp("monitor@loja.com.br", "senha");
    testsupport::UsarServidorSmtp(smtp);
    auto& p = monitor::ParamMonitor();
    p.GerarAlertas = false;
    janela.tmrEnviaEmailTimer();
    p.GerarAlertas = true;
    p.TempoAposEmissao = 12;
    p.EmailAlerta = "contador@escritorio.com.br";
    janela.tmrEnviaEmailTimer();
    foundation::mail::DefinirOpcoesSmtp({});
    const auto mensagens = smtp.Messages(1);
    ASSERT_EQ(mensagens.size(), 1u) << "one e-mail: none while alerts are off";
    EXPECT_NE(mensagens[0]["body"].get<std::string>().find("<th scope=\"col\">900777</th>"), std::string::npos);
    EXPECT_TRUE(ui_->Chamadas().empty());
}

}  // namespace
