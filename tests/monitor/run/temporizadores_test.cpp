// ctest-label: monitor-run
// ctest-needs: firebird
// The main window's timers: the automatic run's tick (skipped while a run
// is busy, still moving the next attempt), the interval of 0 that never
// fires, the reload skipped while busy, the heartbeat, the deadline
// alert's tick; one operation at a time while a wait turns the event loop.
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>

#include "foundation/mail/config_email.h"
#include "foundation/mail/smtp.h"
#include "foundation/ui/pending_events.h"
#include "foundation/util/date_time.h"
#include "monitor/alertas/lista_alertas.h"
#include "monitor/lista/qt/modelo_notas.h"
#include "monitor/lista/qt/painel_notas.h"
#include "monitor/regeneracao/qt/regerar_notas.h"
#include "monitor/transmissao/caixa_saida_email.h"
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
    // The deadline alert's setting, and a note past its delay.
    void AlertaDePrazoDevido() {
        auto& p = monitor::ParamMonitor();
        p.GerarAlertas = true;
        p.TempoAposEmissao = 12;
        p.EmailAlerta = "contador@escritorio.com.br";
        listatest::InserirNota(conexaoTeste_,
                               listatest::Nota("900777", "T", DateTime::FromParts(2024, 5, 9, 8, 0, 0)).Empresa("01"));
    }
    // A valid certificate in the settings file.
    void CertificadoValido() {
        testsupport::WriteFile(programa_.path() / "tarvimel.ini",
                               "[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nCERTIFICADO=nomeCertificado=X\r\n"
                               "prazoCertificado=31/12/2099 23:59:59\r\n");
    }
    foundation::ScopedClock relogio_{DateTime::FromParts(2024, 5, 10, 9, 0, 0)};
};

// The mail settings pointing at a server that never answers, each reply
// waited for `segundos`; the event loop turns while the send waits, as in
// the program.
class ServidorMudo {
public:
    explicit ServidorMudo(long segundos) {
        foundation::mail::OpcoesSmtp opcoes;
        opcoes.tempo_limite_ms = segundos * 1000;
        foundation::mail::DefinirOpcoesSmtp(opcoes);
        foundation::mail::GravarConfigEmail({"Loja", "monitor@loja.com.br", "127.0.0.1",
                                             std::to_string(servidor_.port()), true, false,
                                             foundation::mail::kEnvioSmtp, "loja", "senha"});
        foundation::ui::SetProcessPendingEvents([] { QCoreApplication::processEvents(); });
    }
    ~ServidorMudo() {
        foundation::ui::SetProcessPendingEvents({});
        foundation::mail::DefinirOpcoesSmtp({});
    }
    int Conexoes() const { return servidor_.connections(); }

private:
    testsupport::SilentServer servidor_;
};

// A device that only counts the runs that made it.
class DispositivoContado : public monitor::DispositivoTransmissao {
public:
    bool EnvioEmailConfigurado() override { return true; }
    bool EmailValido(const std::string&) override { return true; }
    void ImprimirDanfe(foundation::SqlConnection&, const foundation::TIdentidadeNota&, const std::string&) override {}
    bool EnviarEmailNFCeConsumidor(foundation::SqlConnection&, const foundation::TIdentidadeNota& nota,
                                   const std::string&) override {
        enviados.push_back(nota.Numero());
        return true;
    }
    void EnviarEmailDenegacao(foundation::SqlConnection&, const foundation::TIdentidadeNota&) override {}
    static inline std::vector<std::string> enviados;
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

// A person's click handled while the deadline alert e-mail (an unattended
// task) waits on the mail server asks that person: its question reaches the
// program's user interface, not the task's unattended answering, which
// would log it and answer "Sim" for nobody.
TEST_F(TemporizadoresTest, AQuestionAskedDuringTheAlertEmailsWaitReachesTheUser) {
    monitor::TFTarvimel janela;
    ASSERT_EQ(janela.FormCreate(), monitor::ResultadoInicio::Pronto);
    AlertaDePrazoDevido();
    ServidorMudo mudo(2);
    ui_->Limpar();
    int perguntas = 0;
    bool durante = false;
    QTimer::singleShot(0, &janela, [&] {
        durante = true;
        foundation::ui::GetUserInterface()->ShowMessage("Deseja realmente continuar?",
                                                        foundation::ui::TipoMensagem::Confirmacao,
                                                        foundation::ui::BotoesMensagem::SimNao);
        ++perguntas;
    });
    janela.tmrEnviaEmailTimer();
    EXPECT_GE(mudo.Conexoes(), 1) << "the alert e-mail did not wait on the server";
    ASSERT_TRUE(durante) << "no event was handled during the wait";
    EXPECT_EQ(perguntas, 1);
    const auto textos = ui_->Textos(foundation::ui::RecordingUserInterface::Tipo::Mensagem);
    EXPECT_EQ(textos, std::vector<std::string>{"Deseja realmente continuar?"});
    monitor::ParamMonitor().GerarAlertas = false;
    monitor::DefinirExibidorAlertas({});
    monitor::TfrmAlertaInformacao::ExibirAlertas();
}

// One operation at a time. While the deadline alert e-mail waits on the
// mail server, a row ticked leaves the buttons off; a click that reached
// the window before they went off starts nothing (no run, no regeneration,
// no settings dialog, no reload under it); the transmission tick skips;
// another alert tick waits and goes once the first has ended, and then the
// buttons follow the marks again.
TEST_F(TemporizadoresTest, NothingStartsWhileTheAlertEmailWaits) {
    CertificadoValido();
    listatest::InserirNota(conexaoTeste_,
                           listatest::Nota("900778", "T", DateTime::FromParts(2024, 5, 10, 8, 0, 0)).Empresa("01"));
    monitor::TFTarvimel janela;
    ASSERT_EQ(janela.FormCreate(), monitor::ResultadoInicio::Pronto);
    auto* painel = dynamic_cast<monitor::qt::TPainelNotas*>(janela.Corpo());
    ASSERT_NE(painel, nullptr);
    ASSERT_GT(painel->Lista().Quantidade(), 0);
    AlertaDePrazoDevido();
    int runs = 0, regeneracoes = 0;
    monitor::DefinirFabricaDispositivo([&] {
        ++runs;
        return std::make_unique<DispositivoContado>();
    });
    monitor::qt::DefinirGeradorRegeneracao([&](auto&&...) { ++regeneracoes; });
    // A settings dialog opened by mistake would wait for ever: closed here.
    QTimer fechaDialogos;
    QObject::connect(&fechaDialogos, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    fechaDialogos.start(200);
    ServidorMudo mudo(2);
    ui_->Limpar();
    const int linhas = painel->Lista().Quantidade();
    listatest::InserirNota(conexaoTeste_,
                           listatest::Nota("900779", "T", DateTime::FromParts(2024, 5, 10, 8, 30, 0)).Empresa("01"));
    bool durante = false, botoesLigados = true, configAberta = true;
    QTimer::singleShot(0, &janela, [&] {
        durante = true;
        painel->GridNotas->setCurrentIndex(painel->Modelo().index(0, 1));
        painel->GridNotasDblClick();
        botoesLigados =
            painel->btTransmissao->isEnabled() || painel->btRegerar->isEnabled() || painel->BtConfig->isEnabled();
        janela.btTransmissaoClick();
        emit painel->regerarSolicitado();
        painel->BtConfigClick();
        configAberta = janela.AbrirConfiguracoes();
        painel->BtAtualizarClick();
        janela.tmrBuscaNotasTimer();
        relogio_.SetNow(DateTime::FromParts(2024, 5, 10, 9, 30, 0));
        janela.tmrTransmissaoTimer();
        janela.tmrEnviaEmailTimer();
    });
    janela.tmrEnviaEmailTimer();
    ASSERT_TRUE(durante) << "no event was handled during the wait";
    EXPECT_FALSE(botoesLigados) << "a row ticked turned the buttons on during the alert e-mail";
    EXPECT_EQ(runs, 0) << "a run started inside the alert e-mail";
    EXPECT_EQ(regeneracoes, 0) << "a regeneration started inside the alert e-mail";
    EXPECT_FALSE(configAberta) << "the settings dialog opened inside the alert e-mail";
    EXPECT_EQ(painel->Lista().Quantidade(), linhas) << "the list was reloaded under the alert e-mail";
    EXPECT_TRUE(ui_->Chamadas().empty());
    EXPECT_EQ(janela.Estado().FProximaTentativa, DateTime::FromParts(2024, 5, 10, 10, 0, 0));
    EXPECT_EQ(mudo.Conexoes(), 1);
    // The alert of the tick that came meanwhile goes once the first ended.
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (mudo.Conexoes() < 2 && std::chrono::steady_clock::now() < fim) QCoreApplication::processEvents();
    EXPECT_EQ(mudo.Conexoes(), 2);
    EXPECT_FALSE(janela.Estado().Ocupado());
    EXPECT_TRUE(painel->btTransmissao->isEnabled()) << "the marked row's buttons did not come back";
    EXPECT_TRUE(painel->BtConfig->isEnabled());
    fechaDialogos.stop();
    monitor::DefinirFabricaDispositivo({});
    monitor::qt::DefinirGeradorRegeneracao({});
    monitor::ParamMonitor().GerarAlertas = false;
    monitor::DefinirExibidorAlertas({});
    monitor::TfrmAlertaInformacao::ExibirAlertas();
}

// The settings dialog turns the window's buttons off while it is open; once
// it has closed they follow the marks again, without a reload.
TEST_F(TemporizadoresTest, TheButtonsFollowTheMarksAgainOnceTheSettingsDialogCloses) {
    CertificadoValido();
    listatest::InserirNota(conexaoTeste_,
                           listatest::Nota("900780", "T", DateTime::FromParts(2024, 5, 10, 8, 0, 0)).Empresa("01"));
    monitor::TFTarvimel janela;
    ASSERT_EQ(janela.FormCreate(), monitor::ResultadoInicio::Pronto);
    auto* painel = dynamic_cast<monitor::qt::TPainelNotas*>(janela.Corpo());
    ASSERT_NE(painel, nullptr);
    ASSERT_GT(painel->Lista().Quantidade(), 0);
    painel->GridNotas->setCurrentIndex(painel->Modelo().index(0, 1));
    painel->GridNotasDblClick();
    ASSERT_TRUE(painel->btTransmissao->isEnabled());
    bool aberto = false, desligados = false;
    QTimer fecha;
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        aberto = true;
        desligados =
            !painel->btTransmissao->isEnabled() && !painel->btRegerar->isEnabled() && !painel->BtConfig->isEnabled();
        modal->close();
    });
    fecha.start(100);
    EXPECT_FALSE(janela.AbrirConfiguracoes());
    fecha.stop();
    ASSERT_TRUE(aberto);
    EXPECT_TRUE(desligados) << "the buttons stayed on behind the settings dialog";
    EXPECT_FALSE(janela.Estado().Ocupado());
    EXPECT_TRUE(painel->btTransmissao->isEnabled()) << "the marked row's buttons did not come back";
    EXPECT_TRUE(painel->btRegerar->isEnabled());
    EXPECT_TRUE(painel->BtConfig->isEnabled());
}

// The e-mails of notes already authorised need neither the certificate nor
// SEFAZ: the tick sends them while SEFAZ blocks the shop's transmissions.
TEST_F(TemporizadoresTest, TheTickSendsOwedEmailsWhileSefazBlocksTheShop) {
    CertificadoValido();
    monitor::TFTarvimel janela;
    ASSERT_EQ(janela.FormCreate(), monitor::ResultadoInicio::Pronto);
    Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, EMAIL) VALUES ('01', '201', '01', 'A', "
             "'c201@example.com')");
    monitor::CaixaSaidaEmail::Registrar(foundation::TIdentidadeNota("01", "201", "1"), "");
    Executar("UPDATE PARANFCE SET CONSUMO_INDEVIDO = '2024-05-10 11:00:00' WHERE CODEMPRESA = '01'");
    int runs = 0;
    DispositivoContado::enviados.clear();
    monitor::DefinirFabricaDispositivo([&] {
        ++runs;
        return std::make_unique<DispositivoContado>();
    });
    relogio_.SetNow(DateTime::FromParts(2024, 5, 10, 9, 30, 0));
    janela.tmrTransmissaoTimer();
    monitor::DefinirFabricaDispositivo({});
    EXPECT_EQ(DispositivoContado::enviados.size(), 1u);
    EXPECT_TRUE(monitor::CaixaSaidaEmail::Pendentes().empty());
    EXPECT_FALSE(janela.Estado().FEmTransmissao);
    EXPECT_EQ(janela.Estado().FProximaTentativa, DateTime::FromParts(2024, 5, 10, 10, 0, 0));
    EXPECT_TRUE(janela.tmrTransmissao().isActive());
}

// The ten-minute reload runs with nobody at the screen: when it fails (a
// column gone, the server down) it waits on no dialog; the log, the alerts
// list and the tray notice tell it, and the timer goes on.
TEST_F(TemporizadoresTest, AFailedReloadOfTheTimerWaitsOnNoDialog) {
    monitor::TFTarvimel janela;
    ASSERT_EQ(janela.FormCreate(), monitor::ResultadoInicio::Pronto);
    auto bloqueante = std::make_shared<testsupport::InterfaceBloqueante>(std::chrono::seconds(20));
    foundation::ui::SetUserInterface(bloqueante);
    Executar("ALTER TABLE COMPLNFCE ALTER COLUMN ULTIMORETORNOSEFAZ TO ULTIMORETORNOSEFAZ_X");
    janela.tmrBuscaNotasTimer();
    Executar("ALTER TABLE COMPLNFCE ALTER COLUMN ULTIMORETORNOSEFAZ_X TO ULTIMORETORNOSEFAZ");
    bloqueante->Liberar();
    foundation::ui::SetUserInterface(ui_);
    EXPECT_EQ(bloqueante->Abertos(), 0) << "the reload's timer waited on a dialog";
    EXPECT_TRUE(janela.tmrBuscaNotas().isActive());
    const auto alertas = monitor::TfrmAlertaInformacao::Alertas();
    EXPECT_EQ(alertas.size(), 1u);
    EXPECT_NE(alertas.empty() ? std::string() : alertas[0].Mensagem, "");
    monitor::DefinirExibidorAlertas({});
    monitor::TfrmAlertaInformacao::ExibirAlertas();
}

}  // namespace
