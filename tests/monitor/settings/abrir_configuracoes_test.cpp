// ctest-label: monitor-settings
// ctest-needs: firebird
// The settings dialog as the main window opens it: OK saves ParaNFCE and
// tarvimel.ini, restarts the transmission timer and builds the branch
// context again, so a regeneration after a change of branch writes the
// status of the new branch's note.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "emission/config_ecf.h"
#include "foundation/mail/config_email.h"
#include "foundation/mail/smtp.h"
#include "foundation/session/sessao.h"
#include "foundation/util/modulo.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/configurar/qt/fconfigurar.h"
#include "monitor/contingencia/funcoes_contingencia.h"
#include "monitor/globais.h"
#include "monitor/lista/carregar_notas.h"
#include "monitor/lista/qt/painel_notas.h"
#include "monitor/monitor_fixture.h"
#include "monitor/qt/corpo_tarvimel.h"
#include "monitor/qt/ftarvimel.h"
#include "monitor/regeneracao/regerar_xml.h"
#include "monitor/window/banco_lista.h"
#include "support/ambiente_qt.h"
#include "support/fuso_maquina.h"
#include "support/smtp_test_server.h"

using foundation::DateTime;
using listatest::Nota;

namespace {

// Registered while globals are initialised, so it is set up before the first test. gtest takes
// ownership of the object and deletes it.
const auto* const kAmbiente = testing::AddGlobalTestEnvironment(new testsupport::AmbienteQt);

// Starts the monitor on branch 01 with branch 02 ready in the database, so a test can change the
// branch through the real dialog and see what follows it. The parameters are process-wide, which
// is why the constructor sets them before any window exists.
class AbrirConfiguracoes : public testmonitor::MonitorTest {
protected:
    AbrirConfiguracoes() : smtp_("monitor@loja.com.br", "senha") {
        Conectar();
        foundation::DefinirCodigoModulo("KDX");
        testsupport::UsarServidorSmtp(smtp_);
        Executar("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('02', 'LOJA DO BAIRRO')");
        // The stored interval of 30 differs from the 45 typed later, so reading 45 back proves
        // that the dialog saved it.
        Executar("INSERT INTO PARANFCE (CODEMPRESA, DIRETORIOXML, TIPOAMBIENTE, VERSAOLAYOUT, INTERVALO) "
                 "VALUES ('02', '/tmp/xml02', '2', '4.00', 30)");
        auto& p = monitor::ParamMonitor();
        p.Filial = "01";
        p.Intervalo = 30;
        // OK refuses a blank certificate, so one has to be present before the dialog opens.
        p.Certificado = "nomeCertificado=EMPRESA\r\nprazoCertificado=10/12/2027 10:00:00";
        monitor::CarregarConfigNFCe();
    }
    // Mail options and module code outlive the fixture, so they are cleared for the tests that
    // follow.
    ~AbrirConfiguracoes() override {
        foundation::mail::DefinirOpcoesSmtp({});
        foundation::DefinirCodigoModulo("");
    }
    // Answers the dialog once it is shown: the new branch, interval and
    // delay, then OK.
    void ResponderDialogo(const std::string& filial, const std::string& intervalo) {
        // Must be called before the dialog opens: the zero timer fires inside the dialog's own
        // modal event loop, while AbrirConfiguracoes is still blocked. The strings are captured by
        // value because this method has returned by then.
        QTimer::singleShot(0, [filial, intervalo] {
            auto* d = qobject_cast<monitor::qt::TFConfigurar*>(QApplication::activeModalWidget());
            // A failed assertion leaves this lambda alone, not the test that is waiting on the
            // dialog.
            ASSERT_NE(d, nullptr);
            d->edtFilial->setText(QString::fromStdString(filial));
            d->edtIntervalo->setText(QString::fromStdString(intervalo));
            d->edtTempoAposEmisConting->setText("6");
            d->edtEmail->setText("contador@escritorio.com.br");
            d->BtOKClick();
            // If OK was refused the dialog is still open; rejecting it lets AbrirConfiguracoes
            // return, so the test fails instead of hanging.
            if (d->isVisible()) d->reject();
        });
    }
    testsupport::SmtpTestServer smtp_;
};

// Follows one OK through its effects: timer, label, test e-mail, parameters in memory, database
// row, ini file and branch context.
TEST_F(AbrirConfiguracoes, OkSavesRestartsTheTimerAndRebuildsTheBranchContext) {
    // The machine's clock on the shop's zone (São Paulo, -03:00).
    testsupport::FusoMaquina fuso("<-03>3");
    // From 12:00, an interval of 30 minutes gives the 12:30 expected before the dialog, and 45
    // gives the 12:45 expected after it.
    foundation::ScopedClock relogio(DateTime::FromParts(2026, 12, 10, 12, 0, 0));
    monitor::TFTarvimel janela;
    janela.AjustarTimerTransmissao(30);
    auto* painel = dynamic_cast<monitor::qt::TPainelNotas*>(janela.Corpo());
    ASSERT_NE(painel, nullptr);
    // The labels are refreshed by hand just this once; the later 12:45 has to be put there by
    // AbrirConfiguracoes itself.
    janela.AtualizarRotulos();
    EXPECT_EQ(painel->LbProxAtu->text(), QStringLiteral("12:30"));
    ResponderDialogo("02", "45");
    EXPECT_TRUE(janela.AbrirConfiguracoes());
    // "Próxima tentativa" shows the restarted timer's time.
    EXPECT_EQ(janela.Estado().FProximaTentativa, DateTime::FromParts(2026, 12, 10, 12, 45, 0));
    EXPECT_EQ(painel->LbProxAtu->text(), QStringLiteral("12:45"));
    EXPECT_EQ(smtp_.Messages(1).size(), 1u) << "the test e-mail went out";

    const auto& p = monitor::ParamMonitor();
    EXPECT_EQ(p.Filial, "02");
    EXPECT_EQ(p.Intervalo, 45);
    EXPECT_EQ(p.TempoAposEmissao, 6);
    EXPECT_TRUE(p.GerarAlertas);
    // The timer counts in milliseconds: 45 * 60000 = 2700000.
    EXPECT_EQ(janela.tmrTransmissao().interval(), 45 * 60000);
    EXPECT_TRUE(janela.tmrTransmissao().isActive());
    EXPECT_EQ(Valor("SELECT INTERVALO FROM PARANFCE WHERE CODEMPRESA = '02'"), "45");
    // The constructor's INSERT left this column out, so the "S" comes from the save.
    EXPECT_EQ(Valor("SELECT GERARALERTAS FROM PARANFCE WHERE CODEMPRESA = '02'"), "S");
    EXPECT_EQ(Valor("SELECT EMAILALERTA FROM PARANFCE WHERE CODEMPRESA = '02'"), "contador@escritorio.com.br");
    const std::string ini = testsupport::ReadFile(monitor::ArquivoIniMonitor());
    EXPECT_NE(ini.find("FILIAL=02"), std::string::npos) << ini;
    // The certificate was not touched in the dialog, and must still reach the file with both of
    // its lines.
    EXPECT_NE(ini.find("prazoCertificado=10/12/2027 10:00:00"), std::string::npos) << ini;

    // One branch everywhere: the program's code, the session, the engine's
    // settings, the XML folder.
    EXPECT_EQ(monitor::CodEmpresaGlobal(), "02");
    // The session keeps its own branch object, apart from the program's code checked above, so
    // each copy is compared separately.
    EXPECT_EQ(foundation::GetSessao().getFilialLogada()->Codempresa, "02");
    EXPECT_EQ(monitor::ConfigNFCe().CodEmpresa, "02");
    EXPECT_EQ(monitor::ConfigNFCe().DiretorioXML, "/tmp/xml02");
    EXPECT_EQ(janela.Estado().FDiretorioXML, "/tmp/xml02");
}

// Both branches hold a note with the same number and status, so a write under the old branch would
// land on a real row and go unnoticed unless both rows are read.
TEST_F(AbrirConfiguracoes, ARegenerationAfterAChangeOfBranchWritesTheNewBranchsNote) {
    listatest::InserirNota(conexaoTeste_, Nota("777", "R", DateTime::FromParts(2026, 12, 10, 9, 0)).Empresa("01"));
    listatest::InserirNota(conexaoTeste_, Nota("777", "R", DateTime::FromParts(2026, 12, 10, 9, 0)).Empresa("02"));
    monitor::TFTarvimel janela;
    ResponderDialogo("02", "30");
    ASSERT_TRUE(janela.AbrirConfiguracoes());

    // The branch comes from the parameters the dialog has just changed; of the two notes numbered
    // 777, one is returned.
    auto notas = monitor::CarregarNotas(monitor::GetConexaoMonitor().Conexao(), monitor::ParamMonitor().Filial);
    ASSERT_EQ(notas.size(), 1u);
    notas[0].Marcar(true);
    // Stands in for the XML generator. It reports no error and touches nothing, so the status
    // change comes from the regeneration and its status writer, GravarStatusNota.
    const auto gerar = [](foundation::SqlConnection&, const std::string&, const std::string&, emission::TConfigECF&,
                          std::vector<std::string>&, std::vector<std::string>&, std::vector<std::string>&, bool, bool,
                          std::string&) {};
    // The branch context goes in through ConfigNFCe; had it stayed on 01, the status would be
    // written to the other note.
    EXPECT_EQ(monitor::RegerarXML(monitor::GetConexaoMonitor().Conexao(), monitor::ConfigNFCe(), notas,
                                  &monitor::GravarStatusNota, gerar),
              monitor::FimRegeneracao::Concluida);
    EXPECT_EQ(Valor("SELECT STATUS FROM COMPLNFCE WHERE CODEMPRESA = '02' AND NUMNFCE = '777'"), "T");
    // The twin note of branch 01 keeps its "R", which shows the update was limited by branch as
    // well as by number.
    EXPECT_EQ(Valor("SELECT STATUS FROM COMPLNFCE WHERE CODEMPRESA = '01' AND NUMNFCE = '777'"), "R");
}

}  // namespace
