// ctest-label: monitor-run
// ctest-needs: firebird
// The deadline alert's timer observed as it runs: with the program's timer
// minute shortened (NFCE_MONITOR_MINUTO_MS, read once per process, hence a
// program of its own), the alert's e-mails arrive every three hours of
// timer minutes from the window's creation, nobody calling the tick.
#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/mail/smtp.h"
#include "foundation/util/date_time.h"
#include "monitor/monitor_fixture.h"
#include "monitor/qt/ftarvimel.h"
#include "monitor/window/banco_lista.h"
#include "support/ambiente_qt.h"
#include "support/smtp_test_server.h"

using namespace testmonitor;
using foundation::DateTime;

namespace {

constexpr int kMinutoMs = 40;
const bool kMinutoCurto = ::setenv("NFCE_MONITOR_MINUTO_MS", std::to_string(kMinutoMs).c_str(), 1) == 0;

const auto* const kAmbiente = testing::AddGlobalTestEnvironment(new testsupport::AmbienteQt);

class AlertaPrazoTest : public MonitorTest {
protected:
    AlertaPrazoTest() {
        testsupport::WriteFile(programa_.path() / "tarvimel.ini", "[CONFIG]\r\nFILIAL=01\r\n");
        // No automatic run: only the alert's e-mails reach the server.
        Executar("UPDATE PARANFCE SET INTERVALO = 0 WHERE CODEMPRESA = '01'");
        EscreverCaminhoDir(db_.path().string());
    }
    ~AlertaPrazoTest() override { foundation::mail::DefinirOpcoesSmtp({}); }
    foundation::ScopedClock relogio_{DateTime::FromParts(2024, 5, 10, 9, 0, 0)};
};

TEST_F(AlertaPrazoTest, TheAlertMailsEveryThreeHoursOfTimerMinutes) {
    ASSERT_TRUE(kMinutoCurto);
    testsupport::SmtpTestServer smtp("monitor@loja.com.br", "senha");
    testsupport::UsarServidorSmtp(smtp);
    listatest::InserirNota(conexaoTeste_,
                           listatest::Nota("900777", "T", DateTime::FromParts(2024, 5, 9, 8, 0, 0)).Empresa("01"));
    using Relogio = std::chrono::steady_clock;
    const auto criada = Relogio::now();
    monitor::TFTarvimel janela;
    ASSERT_EQ(janela.FormCreate(), monitor::ResultadoInicio::Pronto);
    auto& p = monitor::ParamMonitor();
    p.GerarAlertas = true;
    p.TempoAposEmissao = 12;
    p.EmailAlerta = "contador@escritorio.com.br";

    // The moments the first two e-mails arrive, the event loop turning.
    std::vector<Relogio::time_point> chegadas;
    const auto limite = criada + std::chrono::seconds(120);
    while (chegadas.size() < 2 && Relogio::now() < limite) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (smtp.Messages(0, std::chrono::milliseconds(0)).size() > chegadas.size()) chegadas.push_back(Relogio::now());
    }
    ASSERT_EQ(chegadas.size(), 2u) << "two ticks of the alert within the bound";
    // Qt may fire a coarse timer up to 5 % early; a tick that comes later
    // waited for the event loop, and each arrival adds the sending, which
    // on a loaded machine may take seconds: the n-th e-mail arrives after n
    // periods and before n + 1, so a period of two (or of one half) fails.
    const double tresHorasMs = 3 * 60 * kMinutoMs;
    const auto ms = [](Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (size_t n = 1; n <= chegadas.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_GE(ms(chegadas[n - 1] - criada), 0.95 * n * tresHorasMs);
        EXPECT_LT(ms(chegadas[n - 1] - criada), (n + 1) * tresHorasMs);
    }
    const auto mensagens = smtp.Messages(2);
    EXPECT_NE(mensagens[0]["body"].get<std::string>().find("<th scope=\"col\">900777</th>"), std::string::npos);
    EXPECT_TRUE(ui_->Chamadas().empty());
}

}  // namespace
