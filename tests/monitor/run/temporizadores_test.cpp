// ctest-label: monitor-run
// ctest-needs: firebird
// The main window's timers: the automatic run's tick (skipped while a run
// is busy, still moving the next attempt), the interval of 0 that never
// fires, the reload skipped while busy, the heartbeat, the deadline
// alert's tick; one operation at a time while a wait turns the event loop.
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>

#include "emission/config_ecf.h"
#include "foundation/mail/config_email.h"
#include "foundation/mail/smtp.h"
#include "foundation/ui/pending_events.h"
#include "foundation/util/date_time.h"
#include "monitor/alertas/alerta_bandeja.h"
#include "monitor/alertas/lista_alertas.h"
#include "monitor/lista/qt/modelo_notas.h"
#include "monitor/lista/qt/painel_notas.h"
#include "monitor/regeneracao/qt/regerar_notas.h"
#include "monitor/transmissao/caixa_saida_email.h"
#include "monitor/transmissao/execucao_desatendida.h"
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
    // The process-wide hooks a test sets, let go also when one of its
    // assertions ended it early.
    void TearDown() override {
        monitor::DefinirFabricaDispositivo({});
        monitor::qt::DefinirGeradorRegeneracao({});
        foundation::ui::SetProcessPendingEvents({});
        foundation::mail::DefinirOpcoesSmtp({});
        foundation::ui::SetUserInterface(ui_);
        monitor::ParamMonitor().GerarAlertas = false;
        // The alerts a test left, let go without showing them.
        monitor::DefinirExibidorAlertas({});
        monitor::TfrmAlertaInformacao::ExibirAlertas();
        monitor::DefinirExibidorAlertaBandeja({});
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
    // A valid certificate and the waiting note `numero`; the main window
    // started and the list's first row marked, its buttons on; null when
    // any of that failed.
    monitor::qt::TPainelNotas* JanelaComLinhaMarcada(monitor::TFTarvimel& janela, const std::string& numero) {
        CertificadoValido();
        listatest::InserirNota(conexaoTeste_,
                               listatest::Nota(numero, "T", DateTime::FromParts(2024, 5, 10, 8, 0, 0)).Empresa("01"));
        if (janela.FormCreate() != monitor::ResultadoInicio::Pronto) return nullptr;
        auto* painel = dynamic_cast<monitor::qt::TPainelNotas*>(janela.Corpo());
        if (painel == nullptr || painel->Lista().Quantidade() == 0) return nullptr;
        painel->GridNotas->setCurrentIndex(painel->Modelo().index(0, 1));
        painel->GridNotasDblClick();
        return painel->btTransmissao->isEnabled() ? painel : nullptr;
    }
    // An authorised note whose consumer e-mail is owed.
    void NotaDevendoEmail(const std::string& numero) {
        Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, EMAIL) VALUES ('01', '" + numero +
                 "', '01', 'A', 'c" + numero + "@example.com')");
        monitor::CaixaSaidaEmail::Registrar(foundation::TIdentidadeNota("01", numero, "1"), "");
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

// The recording interface that, as a dialog's own event loop would run a
// timer, runs `durante` once from inside the next message shown (a box or
// a standard message).
class InterfaceComEventos : public foundation::ui::RecordingUserInterface {
public:
    std::function<void()> durante;
    int ShowMessage(const std::string& texto, foundation::ui::TipoMensagem tipo,
                    foundation::ui::BotoesMensagem botoes) override {
        const int resposta = RecordingUserInterface::ShowMessage(texto, tipo, botoes);
        Disparar();
        return resposta;
    }
    void ShowStandardMessage(const std::string& texto, foundation::ui::TipoMensagem tipo) override {
        RecordingUserInterface::ShowStandardMessage(texto, tipo);
        Disparar();
    }

private:
    void Disparar() {
        std::function<void()> f;
        std::swap(f, durante);
        if (f) f();
    }
};

TEST_F(TemporizadoresTest, TheTransmissionTickMovesTheNextAttemptAlsoWhenItSkips) {
    monitor::TFTarvimel janela;
    ASSERT_EQ(janela.FormCreate(), monitor::ResultadoInicio::Pronto);
    // The first automatic run comes one interval after the start-up.
    EXPECT_EQ(janela.Estado().FProximaTentativa, DateTime::FromParts(2024, 5, 10, 9, 30, 0));
    EXPECT_EQ(janela.tmrTransmissao().interval(), 30 * 60000);

    // A manual run is waiting for the signer when the tick arrives.
    janela.Estado().FOperacao = monitor::OperacaoMonitor::Transmissao;
    relogio_.SetNow(DateTime::FromParts(2024, 5, 10, 9, 30, 0));
    janela.tmrTransmissaoTimer();
    EXPECT_EQ(janela.Estado().FOperacao, monitor::OperacaoMonitor::Transmissao);  // untouched: no second run started
    EXPECT_EQ(janela.Estado().FProximaTentativa, DateTime::FromParts(2024, 5, 10, 10, 0, 0));
    EXPECT_TRUE(janela.tmrTransmissao().isActive());

    // SEFAZ's block in force: the run is skipped, the next attempt moves on.
    janela.Estado().FOperacao = monitor::OperacaoMonitor::Nenhuma;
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
    janela.Estado().FOperacao = monitor::OperacaoMonitor::Transmissao;
    janela.tmrBuscaNotasTimer();
    EXPECT_EQ(painel->Lista().Quantidade(), antes);
    janela.Estado().FOperacao = monitor::OperacaoMonitor::Nenhuma;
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
}

// The settings dialog turns the window's buttons off while it is open; once
// it has closed they follow the marks again, without a reload.
TEST_F(TemporizadoresTest, TheButtonsFollowTheMarksAgainOnceTheSettingsDialogCloses) {
    monitor::TFTarvimel janela;
    auto* painel = JanelaComLinhaMarcada(janela, "900780");
    ASSERT_NE(painel, nullptr);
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
    EXPECT_FALSE(janela.Estado().Ocupado());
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
}

// A warning about what a regeneration lacks (the certificate, the NFC-e
// settings) is shown before the regeneration is taken: the transmission
// tick that fires while it is open runs.
TEST_F(TemporizadoresTest, ARegenerationsWarningsHoldUpNoTick) {
    monitor::TFTarvimel janela;
    auto* marcado = JanelaComLinhaMarcada(janela, "900781");
    ASSERT_NE(marcado, nullptr);
    auto& painel = *marcado;
    int runs = 0, regeneracoes = 0;
    monitor::DefinirFabricaDispositivo([&] {
        ++runs;
        return std::make_unique<DispositivoContado>();
    });
    monitor::qt::DefinirGeradorRegeneracao([&](auto&&...) { ++regeneracoes; });
    auto ui = std::make_shared<InterfaceComEventos>();
    foundation::ui::SetUserInterface(ui);
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        std::string aviso;
        bool tickTransmite;  // the tick's own run may go on
    };
    const Caso casos[] = {
        {"no certificate", [] { monitor::ConfigNFCe().Certificado = ""; }, monitor::kCertificadoNaoConfigurado, true},
        {"no NFC-e settings",
         [] {
             monitor::ParamMonitor().Filial = "09";
             monitor::CarregarConfigNFCe();
         },
         monitor::MensagemSemParaNFCe("09"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.preparar();
        runs = 0;
        ui->Limpar();
        bool durante = false, livre = false;
        ui->durante = [&] {
            durante = true;
            livre = !janela.Estado().Ocupado();
            janela.tmrTransmissaoTimer();
        };
        emit painel.regerarSolicitado();
        ASSERT_TRUE(durante);
        EXPECT_EQ(ui->Textos(foundation::ui::RecordingUserInterface::Tipo::MensagemPadrao),
                  std::vector<std::string>{c.aviso});
        EXPECT_TRUE(livre) << "the regeneration was taken behind its warning";
        EXPECT_EQ(runs > 0, c.tickTransmite) << "the tick inside the warning skipped its run";
        EXPECT_EQ(regeneracoes, 0);
        EXPECT_FALSE(janela.Estado().Ocupado());
    }
}

// A manual run stopped by SEFAZ's block says so once it has ended: inside
// the message the monitor is free, every button follows the marks again
// ("Configurar" too) and the tick sends the e-mails owed meanwhile.
TEST_F(TemporizadoresTest, AManualRunsBlockMessageComesOnceTheRunHasEnded) {
    monitor::TFTarvimel janela;
    auto* marcado = JanelaComLinhaMarcada(janela, "900782");
    ASSERT_NE(marcado, nullptr);
    auto& painel = *marcado;
    Executar("UPDATE PARANFCE SET CONSUMO_INDEVIDO = '2024-05-10 11:00:00' WHERE CODEMPRESA = '01'");
    DispositivoContado::enviados.clear();
    monitor::DefinirFabricaDispositivo([] { return std::make_unique<DispositivoContado>(); });
    auto ui = std::make_shared<InterfaceComEventos>();
    foundation::ui::SetUserInterface(ui);
    bool durante = false, livre = false, botoes = false;
    std::vector<std::string> enviadosNoTick;
    ui->durante = [&] {
        durante = true;
        livre = !janela.Estado().Ocupado();
        botoes = painel.btTransmissao->isEnabled() && painel.btRegerar->isEnabled() && painel.BtConfig->isEnabled() &&
                 painel.BtAtualizar->isEnabled();
        NotaDevendoEmail("202");
        relogio_.SetNow(DateTime::FromParts(2024, 5, 10, 9, 30, 0));
        janela.tmrTransmissaoTimer();
        enviadosNoTick = DispositivoContado::enviados;
    };
    janela.btTransmissaoClick();
    ASSERT_TRUE(durante);
    const auto mensagens = ui->Textos(foundation::ui::RecordingUserInterface::Tipo::Mensagem);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].rfind("O sistema foi bloqueado pela SEFAZ", 0), 0u) << mensagens[0];
    EXPECT_TRUE(livre) << "the run was still busy behind its block message";
    EXPECT_TRUE(botoes) << "the buttons did not follow the marks inside the message";
    EXPECT_EQ(enviadosNoTick, std::vector<std::string>{"202"}) << "the tick inside the message sent nothing";
    EXPECT_TRUE(painel.BtConfig->isEnabled());
}

// A regeneration's success message comes once it has wholly ended: the
// list read anew (a note written meanwhile is in it) with the regenerated
// row still marked, the buttons on, and the tick fired inside it runs.
TEST_F(TemporizadoresTest, ARegenerationsSuccessMessageComesOnceItHasWhollyEnded) {
    monitor::TFTarvimel janela;
    auto* marcado = JanelaComLinhaMarcada(janela, "900783");
    ASSERT_NE(marcado, nullptr);
    auto& painel = *marcado;
    const std::string marcada = painel.Lista().Nota(0).NumeroNF();
    const int linhas = painel.Lista().Quantidade();
    monitor::ConfigNFCe().Certificado = "nomeCertificado=X";
    monitor::qt::DefinirGeradorRegeneracao([&](auto&&...) {
        listatest::InserirNota(
            conexaoTeste_, listatest::Nota("900784", "T", DateTime::FromParts(2024, 5, 10, 8, 30, 0)).Empresa("01"));
    });
    int runs = 0;
    monitor::DefinirFabricaDispositivo([&] {
        ++runs;
        return std::make_unique<DispositivoContado>();
    });
    auto ui = std::make_shared<InterfaceComEventos>();
    foundation::ui::SetUserInterface(ui);
    bool durante = false, livre = false, recarregada = false, aindaMarcada = false, botoes = false;
    ui->durante = [&] {
        durante = true;
        livre = !janela.Estado().Ocupado();
        recarregada = painel.Lista().Quantidade() == linhas + 1;
        for (const auto& nota : painel.Lista().Notas())
            if (nota.NumeroNF() == marcada) aindaMarcada = nota.Marcada();
        botoes = painel.btTransmissao->isEnabled() && painel.btRegerar->isEnabled() && painel.BtConfig->isEnabled();
        relogio_.SetNow(DateTime::FromParts(2024, 5, 10, 9, 30, 0));
        janela.tmrTransmissaoTimer();
    };
    emit painel.regerarSolicitado();
    ASSERT_TRUE(durante);
    EXPECT_EQ(ui->Textos(foundation::ui::RecordingUserInterface::Tipo::MensagemPadrao),
              std::vector<std::string>{monitor::kXmlsGeradosComSucesso});
    EXPECT_TRUE(livre);
    EXPECT_TRUE(recarregada) << "the list was not read anew before the message";
    EXPECT_TRUE(aindaMarcada) << "the regenerated row was not marked inside the message";
    EXPECT_TRUE(botoes) << "the buttons were off inside the message";
    EXPECT_GT(runs, 0) << "the tick inside the message skipped its run";
}

// The certificate alert e-mail of a tick whose certificate has expired is
// an operation like the others: while it waits on the mail server the
// buttons are off, and then they follow the marks again.
TEST_F(TemporizadoresTest, TheTicksCertificateAlertEmailTurnsTheButtonsOff) {
    monitor::TFTarvimel janela;
    auto* marcado = JanelaComLinhaMarcada(janela, "900785");
    ASSERT_NE(marcado, nullptr);
    auto& painel = *marcado;
    testsupport::WriteFile(programa_.path() / "tarvimel.ini",
                           "[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nCERTIFICADO=nomeCertificado=X\r\n"
                           "prazoCertificado=01/05/2024 00:00:00\r\n");
    auto& p = monitor::ParamMonitor();
    p.GerarAlertas = true;
    p.EmailAlerta = "contador@escritorio.com.br";
    ServidorMudo mudo(2);
    bool durante = false, desligados = false;
    QTimer::singleShot(0, &janela, [&] {
        durante = true;
        desligados = janela.Estado().Ocupado() && !painel.btTransmissao->isEnabled() &&
                     !painel.btRegerar->isEnabled() && !painel.BtConfig->isEnabled();
    });
    relogio_.SetNow(DateTime::FromParts(2024, 5, 10, 9, 30, 0));
    janela.tmrTransmissaoTimer();
    EXPECT_GE(mudo.Conexoes(), 1) << "the alert e-mail did not wait on the server";
    ASSERT_TRUE(durante) << "no event was handled during the wait";
    EXPECT_TRUE(desligados) << "the buttons stayed on during the certificate alert e-mail";
    EXPECT_FALSE(janela.Estado().Ocupado());
    EXPECT_TRUE(painel.btTransmissao->isEnabled()) << "the marked row's buttons did not come back";
    EXPECT_TRUE(painel.BtConfig->isEnabled());
}

// The list read anew at the end of a manual run fails (a column went while
// the run worked): its error is shown once the run has ended, with the
// buttons back, and the tick fired inside that message runs.
TEST_F(TemporizadoresTest, AManualRunsFailedReloadIsShownOnceTheRunHasEnded) {
    monitor::TFTarvimel janela;
    auto* marcado = JanelaComLinhaMarcada(janela, "900786");
    ASSERT_NE(marcado, nullptr);
    auto& painel = *marcado;
    std::vector<std::vector<monitor::TAlertaInformacao>> exibidas;
    monitor::DefinirExibidorAlertas([&](const std::vector<monitor::TAlertaInformacao>& a) { exibidas.push_back(a); });
    DispositivoContado::enviados.clear();
    monitor::DefinirFabricaDispositivo([] { return std::make_unique<DispositivoContado>(); });
    bool alterada = false;
    foundation::ui::SetProcessPendingEvents([&] {
        if (alterada) return;
        alterada = true;
        Executar("ALTER TABLE COMPLNFCE ALTER COLUMN ULTIMORETORNOSEFAZ TO ULTIMORETORNOSEFAZ_X");
    });
    auto ui = std::make_shared<InterfaceComEventos>();
    foundation::ui::SetUserInterface(ui);
    bool durante = false, livre = false, botoes = false;
    std::vector<std::string> enviadosNoTick;
    ui->durante = [&] {
        durante = true;
        livre = !janela.Estado().Ocupado();
        botoes = painel.BtConfig->isEnabled() && painel.BtAtualizar->isEnabled() && painel.ckMarcarTodas->isEnabled();
        Executar("ALTER TABLE COMPLNFCE ALTER COLUMN ULTIMORETORNOSEFAZ_X TO ULTIMORETORNOSEFAZ");
        NotaDevendoEmail("203");
        relogio_.SetNow(DateTime::FromParts(2024, 5, 10, 9, 30, 0));
        janela.tmrTransmissaoTimer();
        enviadosNoTick = DispositivoContado::enviados;
    };
    janela.btTransmissaoClick();
    ASSERT_TRUE(alterada) << "the run did not turn the event loop between its passes";
    ASSERT_TRUE(durante) << "the failed reload showed nothing";
    EXPECT_EQ(ui->Textos(foundation::ui::RecordingUserInterface::Tipo::MensagemPadrao).size(), 1u);
    EXPECT_TRUE(livre) << "the run was still busy behind its reload's error";
    EXPECT_TRUE(botoes) << "the buttons were off inside the reload's error";
    EXPECT_EQ(enviadosNoTick, std::vector<std::string>{"203"}) << "the tick inside the reload's error skipped its run";
    EXPECT_EQ(exibidas.size(), 1u) << "the run's alerts list";
    EXPECT_FALSE(janela.Estado().Ocupado());
}

// A reload nobody asked for that keeps failing (the ten-minute timer, the
// window coming back, the end of an automatic run) is told once: one row in
// the alerts list, one tray notice. A reload that succeeds lets the next
// failure be told again.
TEST_F(TemporizadoresTest, AFailingReloadIsToldOnceUntilOneSucceeds) {
    CertificadoValido();
    monitor::TFTarvimel janela;
    ASSERT_EQ(janela.FormCreate(), monitor::ResultadoInicio::Pronto);
    std::vector<std::string> bandeja;
    monitor::DefinirExibidorAlertaBandeja([&](const std::string& texto, int) { bandeja.push_back(texto); });
    DispositivoContado::enviados.clear();
    monitor::DefinirFabricaDispositivo([] { return std::make_unique<DispositivoContado>(); });
    auto bloqueante = std::make_shared<testsupport::InterfaceBloqueante>(std::chrono::seconds(20));
    foundation::ui::SetUserInterface(bloqueante);
    const auto coluna = [&](bool presente) {
        Executar(presente ? "ALTER TABLE COMPLNFCE ALTER COLUMN ULTIMORETORNOSEFAZ_X TO ULTIMORETORNOSEFAZ"
                          : "ALTER TABLE COMPLNFCE ALTER COLUMN ULTIMORETORNOSEFAZ TO ULTIMORETORNOSEFAZ_X");
    };
    const std::string aviso = monitor::kFalhaRecargaBandeja;

    coluna(false);
    for (int i = 0; i < 3; ++i) janela.tmrBuscaNotasTimer();
    QEvent ativacao(QEvent::WindowActivate);
    QApplication::sendEvent(&janela, &ativacao);
    // An automatic run with an e-mail owed: it sends it, then its reload fails.
    NotaDevendoEmail("204");
    relogio_.SetNow(DateTime::FromParts(2024, 5, 10, 9, 30, 0));
    janela.tmrTransmissaoTimer();
    EXPECT_EQ(DispositivoContado::enviados, std::vector<std::string>{"204"}) << "the tick's run did not run";
    EXPECT_EQ(monitor::TfrmAlertaInformacao::Alertas().size(), 1u);
    EXPECT_EQ(bandeja, std::vector<std::string>{aviso});

    coluna(true);
    janela.tmrBuscaNotasTimer();
    coluna(false);
    janela.tmrBuscaNotasTimer();
    janela.tmrBuscaNotasTimer();
    coluna(true);
    bloqueante->Liberar();
    foundation::ui::SetUserInterface(ui_);
    EXPECT_EQ(bloqueante->Abertos(), 0) << "a reload nobody asked for waited on a dialog";
    EXPECT_EQ(monitor::TfrmAlertaInformacao::Alertas().size(), 2u);
    EXPECT_EQ(bandeja, (std::vector<std::string>{aviso, aviso}));
}

// While a manual run works the next-attempt labels are hidden: a tick that
// skips its run inside it moves the next attempt but shows no label; they
// come back once the run has ended.
TEST_F(TemporizadoresTest, ATickSkippedDuringAManualRunLeavesTheNextAttemptHidden) {
    monitor::TFTarvimel janela;
    auto* marcado = JanelaComLinhaMarcada(janela, "900787");
    ASSERT_NE(marcado, nullptr);
    auto& painel = *marcado;
    monitor::DefinirExibidorAlertas([](const std::vector<monitor::TAlertaInformacao>&) {});
    bool durante = false, ocultos = false;
    foundation::ui::SetProcessPendingEvents([&] {
        if (durante) return;
        durante = true;
        relogio_.SetNow(DateTime::FromParts(2024, 5, 10, 9, 30, 0));
        janela.tmrTransmissaoTimer();
        ocultos = painel.LbProxAtu->isHidden() && painel.LbProxAtuDesc->isHidden();
    });
    janela.btTransmissaoClick();
    ASSERT_TRUE(durante);
    EXPECT_TRUE(ocultos) << "the skipped tick showed the labels the run hid";
    EXPECT_EQ(janela.Estado().FProximaTentativa, DateTime::FromParts(2024, 5, 10, 10, 0, 0));
    EXPECT_FALSE(painel.LbProxAtu->isHidden());
    EXPECT_FALSE(painel.LbProxAtuDesc->isHidden());
}

// The window's actions and labels follow the state they are given, not
// what the window last kept.
TEST_F(TemporizadoresTest, TheWindowsActionsFollowTheStateTheyAreGiven) {
    monitor::TFTarvimel janela;
    auto* marcado = JanelaComLinhaMarcada(janela, "900788");
    ASSERT_NE(marcado, nullptr);
    auto& painel = *marcado;
    struct Caso {
        monitor::OperacaoMonitor operacao;
        bool acoes, rotulos;
    };
    const Caso casos[] = {{monitor::OperacaoMonitor::Transmissao, false, false},
                          {monitor::OperacaoMonitor::Regeneracao, false, true},
                          {monitor::OperacaoMonitor::Configuracao, false, true},
                          {monitor::OperacaoMonitor::Nenhuma, true, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.operacao));
        monitor::EstadoMonitor estado;
        estado.FOperacao = c.operacao;
        janela.AtualizarAcoes(estado);
        for (QWidget* w : std::initializer_list<QWidget*>{painel.btTransmissao, painel.btRegerar, painel.BtConfig,
                                                          painel.BtAtualizar, painel.ckMarcarTodas})
            EXPECT_EQ(w->isEnabled(), c.acoes) << w->objectName().toStdString();
        EXPECT_EQ(!painel.LbProxAtu->isHidden(), c.rotulos);
        EXPECT_EQ(!painel.LbProxAtuDesc->isHidden(), c.rotulos);
    }
}

}  // namespace
