// ctest-label: monitor-startup
// ctest-needs: firebird
// The start-up sequence (with the probes of the server wait injected) and
// the main window's shell: caption, size, tray menu, closing, timers.
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>

#include "foundation/session/sessao.h"
#include "foundation/util/criptografia.h"
#include "foundation/util/errors.h"
#include "monitor/inicio/plataforma_inicio.h"
#include "monitor/monitor_fixture.h"
#include "monitor/qt/ftarvimel.h"
#include "support/texto_log.h"

using namespace testmonitor;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

int argc_ = 1;
char nome_[] = "inicio_monitor_test";
char* argv_[] = {nome_, nullptr};

// The window's part of the start-up, recording the order of the calls.
class JanelaGravadora : public monitor::JanelaInicio {
public:
    // One entry per call, with the argument appended where there is one, as in "timer 1800000".
    // Comparing the whole list checks order, arguments and the absence of other calls at once.
    std::vector<std::string> chamadas;
    bool falharCarregarNotas = false;
    void DefinirTitulo(const std::string& t) override { chamadas.push_back("titulo " + t); }
    // Acts as a user who cancels: it returns false and writes no ini file, so the start-up has to
    // go on with empty settings.
    bool AbrirConfiguracoes() override {
        chamadas.push_back("configuracoes");
        return false;  // cancelled
    }
    void CarregarNotas() override {
        chamadas.push_back("notas");
        // The call is recorded before the throw, so the list still shows that loading was tried.
        if (falharCarregarNotas) throw foundation::Erro("Falha ao ler as notas");
    }
    void AtualizarRotulos() override { chamadas.push_back("rotulos"); }
    void IniciarTimerTransmissao(int ms) override { chamadas.push_back("timer " + std::to_string(ms)); }
    void Ocultar() override { chamadas.push_back("ocultar"); }
};

class InicioMonitorTest : public MonitorTest {
protected:
    // Qt allows one QApplication per process and keeps references to argc and argv, which is why
    // those are globals that outlive it. The object is kept for the whole run and shared by the
    // tests.
    static void SetUpTestSuite() {
        if (!QApplication::instance()) new QApplication(argc_, argv_);
    }
    // Prepares what a start-up needs: the ini file with the branch, the row with an interval of 30
    // minutes, and the location of the database. It does not connect, because making the
    // connection is part of the sequence under test.
    InicioMonitorTest() {
        WriteFile(programa_.path() / "tarvimel.ini", "[CONFIG]\r\nFILIAL=01\r\n");
        Executar("UPDATE PARANFCE SET INTERVALO = 30, GERARLOG = 'S' WHERE CODEMPRESA = '01'");
        EscreverCaminhoDir(db_.path().string());
    }
    // The server is reported down on the first two checks and up from the third on. Sleeps are
    // only noted in esperas_, so no time passes. The functions capture the fixture and must not be
    // used after it is gone.
    monitor::SondasInicio Sondas() {
        monitor::SondasInicio s;
        s.servidorAtivo = [this] {
            consultasServidor_++;
            return consultasServidor_ > 2;
        };
        s.dormir = [this](std::chrono::milliseconds ms) { esperas_.push_back(ms.count()); };
        return s;
    }
    int consultasServidor_ = 0;
    std::vector<long> esperas_;
    JanelaGravadora janela_;
    monitor::EstadoMonitor estado_;
};

TEST_F(InicioMonitorTest, AFirstStartReadsEverythingAndEndsInTheTrayWithItsTimer) {
    foundation::ScopedClock relogio(foundation::DateTime::FromParts(2024, 5, 10, 9, 0, 0));
    EXPECT_EQ(monitor::InicioMonitor(janela_, estado_, Sondas()).Executar(), monitor::ResultadoInicio::Pronto);
    // The title comes first and hiding last. The timer gets milliseconds: 30 minutes times 60,000
    // is 1,800,000.
    const std::vector<std::string> esperado = {"titulo Monitor de contingência NFC-e - v.29.07vi0", "notas", "rotulos",
                                               "timer 1800000", "ocultar"};
    EXPECT_EQ(janela_.chamadas, esperado);
    EXPECT_TRUE(esperas_.empty());  // embedded database: no server to wait for
    EXPECT_TRUE(ui_->Chamadas().empty());
    EXPECT_EQ(monitor::CodEmpresaGlobal(), "01");
    EXPECT_EQ(foundation::GetSessao().getModulo(), "NFC");
    EXPECT_TRUE(foundation::GetSessao().links().EmissaoNFCe);
    EXPECT_EQ(foundation::GetSessao().getFilialLogada()->Codempresa, "01");
    EXPECT_EQ(monitor::ParamMonitor().Intervalo, 30);
    EXPECT_TRUE(monitor::ConfigNFCeCarregada());
    EXPECT_EQ(estado_.FDiretorioXML, Valor("Select DiretorioXML From ParaNFCE Where CodEmpresa = '01'"));
    EXPECT_FALSE(estado_.Ocupado());
    EXPECT_TRUE(foundation::GetLog().Habilitado());
    // Registered for the automatic start, Exec naming this executable.
    const std::string entrada = ReadFile(monitor::ArquivoInicioAutomatico());
    // The link /proc/self/exe names the running program, here the test itself. The path has to be
    // in quotes so that one with spaces remains a single word.
    EXPECT_NE(entrada.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\""), std::string::npos);
}

TEST_F(InicioMonitorTest, AServerDatabaseIsWaitedForEveryFiveSecondsUntilTheServerRuns) {
    // The first location names a server; the database itself comes from caminho.ini.
    EscreverCaminhoDir("localhost/1:/nao/existe.fdb");
    // This file supplies the real database, with user and password written in the encrypted form
    // the start-up expects. Without it the location above would lead to a database that does not
    // exist.
    WriteFile(programa_.path() / "caminho.ini", "[DATABASEESTOQUE]\r\nCAMINHO=" + db_.path().string() + "\r\nUSUARIO=" +
                                                    foundation::Criptografar("SYSDBA") + "\r\nSENHA=" +
                                                    foundation::Criptografar("masterkey") + "\r\n");
    EXPECT_EQ(monitor::InicioMonitor(janela_, estado_, Sondas()).Executar(), monitor::ResultadoInicio::Pronto);
    // Check, wait, check, wait, check: two failed checks give two waits of 5000 ms, and the third
    // succeeds without another one.
    EXPECT_EQ(esperas_, (std::vector<long>{5000, 5000}));
    EXPECT_EQ(consultasServidor_, 3);
}

TEST_F(InicioMonitorTest, ASecondInstanceIsRefusedBeforeTouchingAnything) {
    // Holds the single-instance lock for the whole test, so the start-up below meets it as already
    // taken.
    monitor::InstanciaUnica primeira(monitor::ArquivoInstanciaUnica());
    ASSERT_TRUE(primeira.Obtida());
    const auto resultado = monitor::InicioMonitor(janela_, estado_, Sondas()).Executar();
    EXPECT_EQ(resultado, monitor::ResultadoInicio::OutraInstancia);
    EXPECT_NE(monitor::CodigoSaida(resultado), 0);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{monitor::kMensagemOutraInstancia});
    EXPECT_TRUE(janela_.chamadas.empty());
    // No connection and no automatic-start entry: the lock is tested before either step.
    EXPECT_FALSE(monitor::GetConexaoMonitor().Conectada());
    EXPECT_FALSE(fs::exists(monitor::ArquivoInicioAutomatico()));
    // The refused start must not release or take over the lock of the instance already running.
    EXPECT_TRUE(primeira.Obtida());
}

TEST_F(InicioMonitorTest, TheAutomaticStartIsLeftAloneWhenTheErpSaysSo) {
    Executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('TARVIMELNAOREGWINDOWS', 'I', 1)");
    fs::create_directories(monitor::ArquivoInicioAutomatico().parent_path());
    // Foreign content shows either mistake: a rewritten entry would differ, and a removed one
    // could not be read.
    WriteFile(monitor::ArquivoInicioAutomatico(), "de outro programa");
    EXPECT_EQ(monitor::InicioMonitor(janela_, estado_, Sondas()).Executar(), monitor::ResultadoInicio::Pronto);
    EXPECT_EQ(ReadFile(monitor::ArquivoInicioAutomatico()), "de outro programa");
    // Asked for directly, the removal does happen, and it deletes the entry whatever it contains.
    monitor::RegistrarInicioWindows(false);
    EXPECT_FALSE(fs::exists(monitor::ArquivoInicioAutomatico()));
}

TEST_F(InicioMonitorTest, WithoutTarvimelIniTheSettingsComeBeforeTheListAndNoTimerRuns) {
    // Removes the file the constructor wrote, which leaves the state of a machine never
    // configured. Cancelling the settings does not count as a failure: the start-up still ends as
    // Pronto.
    fs::remove(programa_.path() / "tarvimel.ini");
    EXPECT_EQ(monitor::InicioMonitor(janela_, estado_, Sondas()).Executar(), monitor::ResultadoInicio::Pronto);
    // Cancelled settings: empty branch, interval 0, so the timer is never armed.
    const std::vector<std::string> esperado = {"titulo Monitor de contingência NFC-e - v.29.07vi0", "configuracoes",
                                               "notas", "rotulos", "ocultar"};
    EXPECT_EQ(janela_.chamadas, esperado);
    EXPECT_EQ(monitor::ParamMonitor().Filial, "");
}

TEST_F(InicioMonitorTest, NoDatabaseEndsTheProgramWithItsMessageAndTheLogSaysWhereAndWhy) {
    const std::string caminho = (programa_.path() / "nada.fdb").string();
    EscreverCaminhoDir(caminho);
    const auto resultado = monitor::InicioMonitor(janela_, estado_, Sondas()).Executar();
    EXPECT_EQ(resultado, monitor::ResultadoInicio::SemBanco);
    EXPECT_NE(monitor::CodigoSaida(resultado), 0);
    // Only the last message is compared, so others may come before it.
    EXPECT_EQ(Mensagens().back(), monitor::kMensagemSemBanco);
    EXPECT_EQ(janela_.chamadas.size(), 1u);  // the caption only
    // What the engine says of that path.
    std::string motivo;
    // The same path is opened directly to get the engine's own words. Their text depends on the
    // installed Firebird, so it is not written out in the test.
    try {
        foundation::SqlConnection tentativa({caminho, "SYSDBA", monitor::kSenhaPadraoMonitor, ""});
        tentativa.Open();
    } catch (const std::exception& e) {
        motivo = e.what();
    }
    // An empty reason would make the search below succeed without proving that the cause was
    // logged.
    ASSERT_FALSE(motivo.empty());
    const std::string log = ReadFile(foundation::GetLogArquivo().NomeArquivo());
    const size_t mensagem = log.find(testsupport::ComoNoLog(monitor::kMensagemSemBanco));
    ASSERT_NE(mensagem, std::string::npos) << log;
    // The search starts at the message's position, so the path and cause must come after it in the
    // log. ComoNoLog puts both texts in the form the log uses.
    EXPECT_NE(log.find(testsupport::ComoNoLog("Caminho.Dir: " + caminho + ": " + motivo), mensagem), std::string::npos) << log;
}

TEST_F(InicioMonitorTest, AFailureLoadingTheListStillLeavesTheLogAndTheTimer) {
    janela_.falharCarregarNotas = true;
    EXPECT_EQ(monitor::InicioMonitor(janela_, estado_, Sondas()).Executar(), monitor::ResultadoInicio::Falhou);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Falha ao ler as notas"});
    const std::vector<std::string> fim = {"rotulos", "timer 1800000", "ocultar"};
    // Only the last three calls are compared. They show that the failure skipped neither the
    // labels nor the timer, so the next run can still take place.
    EXPECT_EQ(std::vector<std::string>(janela_.chamadas.end() - 3, janela_.chamadas.end()), fim);
    EXPECT_TRUE(foundation::GetLog().Habilitado());
}

TEST_F(InicioMonitorTest, TheMainWindowLivesInTheTray) {
    monitor::TFTarvimel janela;
    EXPECT_EQ(janela.size(), QSize(881, 604));
    // Equal minimum and maximum sizes make the window impossible to resize.
    EXPECT_EQ(janela.minimumSize(), janela.maximumSize());
    ASSERT_EQ(janela.FormCreate(Sondas()), monitor::ResultadoInicio::Pronto);
    EXPECT_EQ(janela.windowTitle().toStdString(), "Monitor de contingência NFC-e - v.29.07vi0");
    EXPECT_EQ(janela.TrayIcon()->toolTip().toStdString(), "Monitor de Contingência NFC-e");
    std::vector<std::string> menu;
    for (QAction* a : janela.TrayIcon()->contextMenu()->actions())
        menu.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    EXPECT_EQ(menu, (std::vector<std::string>{"Restaurar", "-", "Sair"}));
    // Timers with their intervals; the transmission one armed by the start-up.
    EXPECT_EQ(janela.tmrTransmissao().interval(), 1800000);
    EXPECT_TRUE(janela.tmrTransmissao().isActive());
    EXPECT_EQ(janela.tmrEnviaEmail().interval(), 10800000);
    EXPECT_EQ(janela.tmrAtividade().interval(), 60000);
    EXPECT_EQ(janela.tmrBuscaNotas().interval(), 600000);
    // No tray here (offscreen): the window shows itself instead of hiding.
    EXPECT_TRUE(janela.isVisible());
    QCloseEvent fechar;
    // sendEvent delivers the event before it returns, so the answer can be read on the next line.
    // Not accepted means that the window refused to close.
    QApplication::sendEvent(&janela, &fechar);
    EXPECT_FALSE(fechar.isAccepted());
    // Without a tray icon a hidden window could not come back: minimised.
    EXPECT_TRUE(janela.isVisible());
    EXPECT_TRUE(janela.isMinimized());
    // Runs the menu's action as a click would, and it must undo the minimising done by the close
    // attempt.
    janela.Restaurar()->trigger();
    EXPECT_FALSE(janela.isMinimized());
    EXPECT_TRUE(janela.isVisible());
    janela.TrayIconDblClick();
    EXPECT_TRUE(janela.isVisible());
    // An interval of 0 never arms a timer (it would fire on every loop pass).
    janela.AjustarTimerTransmissao(0);
    EXPECT_FALSE(janela.tmrTransmissao().isActive());
    janela.AjustarTimerTransmissao(45);
    // The argument is in minutes: 45 times 60,000 is 2,700,000 ms.
    EXPECT_EQ(janela.tmrTransmissao().interval(), 2700000);
    // The heartbeat handler writes the branch's FlagMonitor.
    janela.tmrAtividadeTimer();
    EXPECT_NE(Valor("Select FlagMonitor From ParaNFCE Where CodEmpresa = '01'"), "<null>");
}

TEST(ServidorBancoAtivoTest, ServerProcessesAreFoundByTheirExecutableName) {
    struct Caso {
        std::vector<std::pair<std::string, std::string>> processos;  // pid, executable
        bool ativo;
    };
    // The file name must match as a whole, without regard to case: "FBSERVER" counts,
    // "firebird-tools" does not. Folders that are not process numbers, such as "self", are passed
    // over.
    const std::vector<Caso> casos = {
        {{{"1", "/sbin/init"}, {"20", "/usr/bin/bash"}}, false},
        {{{"1", "/sbin/init"}, {"31", "/usr/sbin/firebird"}}, true},
        {{{"7", "/opt/firebird/bin/FBSERVER"}}, true},
        {{{"7", "/opt/fb/bin/fb_inet_server"}}, true},
        {{{"8", "/usr/sbin/fbguard"}}, true},
        {{{"self", "/usr/sbin/firebird"}}, false},  // not a process folder
        {{{"9", "/usr/bin/firebird-tools"}}, false},
    };
    for (const Caso& c : casos) {
        // A new folder for each case, so that processes of an earlier one cannot be found again.
        testsupport::TempDir proc;
        for (const auto& [pid, exe] : c.processos) {
            fs::create_directories(proc / pid);
            // The targets need not exist on this machine. The name therefore has to be read from
            // the link itself, since following the link could fail.
            fs::create_symlink(exe, proc.path() / pid / "exe");
        }
        EXPECT_EQ(monitor::ServidorBancoAtivo(proc.path()), c.ativo) << c.processos.back().second;
    }
}

}  // namespace
