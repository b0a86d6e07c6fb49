// ctest-label: monitor-window
// ctest-needs: firebird
// The note list inside the real main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTableView>

#include "foundation/util/date_time.h"
#include "monitor/alertas/lista_alertas.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/globais.h"
#include "monitor/lista/qt/modelo_notas.h"
#include "monitor/lista/qt/painel_notas.h"
#include "monitor/monitor_fixture.h"
#include "monitor/qt/ftarvimel.h"
#include "monitor/window/banco_lista.h"
#include "support/ambiente_qt.h"
#include "support/fuso_maquina.h"

using foundation::DateTime;
using listatest::Nota;

namespace {

// Registered while static objects are built, so the environment is in place before the tests
// start. GoogleTest takes ownership of the pointer, so nothing here may delete it.
const auto* const kAmbiente = testing::AddGlobalTestEnvironment(new testsupport::AmbienteQt);

// The day must stay the one relogio_ is set to, since the notes' ages are counted from it:
// Hoje(11, 42) is 18 minutes before the fixed noon.
DateTime Hoje(int hora, int minuto = 0) { return DateTime::FromParts(2026, 12, 10, hora, minuto); }

// Gives each test the same five notes of branch 01, three with status T, one R and one D, four of
// them from the clock's day and one from the day before. The clock and the time zone are set as
// members, so both are in force before the constructor body inserts a note.
class JanelaTarvimel : public testmonitor::MonitorTest {
protected:
    JanelaTarvimel() : relogio_(DateTime::FromParts(2026, 12, 10, 12, 0)) {
        Conectar();
        monitor::ParamMonitor().Filial = "01";
        // With the clock at 12:00, this 30 is what makes the next attempt 12:30 in the test of the
        // main window.
        monitor::ParamMonitor().Intervalo = 30;
        monitor::DefinirCodEmpresaGlobal("01");
        Executar("UPDATE PARANFCE SET CONTINGENCIA = 'S', PERMITECONTINGENCIA = 0 WHERE CODEMPRESA = '01'");
        const auto nota = [&](Nota n) { listatest::InserirNota(conexaoTeste_, n.Empresa("01")); };
        nota(Nota("900101", "T", Hoje(11, 42)));
        nota(Nota("900100", "R", Hoje(11, 15))
                 .UltimaTransmissao(Hoje(11, 20))
                 .Retorno("Rejeição: 778 - Informado NCM inexistente - [nItem:2]", "778")
                 .Xml(listatest::XmlAssinado({{"7891000100103", "ARROZ TIPO 1 5KG"}, {"7891000055120", "FEIJÃO CARIOCA 1KG"}})));
        nota(Nota("900099", "T", Hoje(9, 58)).UltimaTransmissao(Hoje(10, 30)).Retorno("Não foi possível conectar-se ao servidor remoto"));
        nota(Nota("900097", "T", DateTime::FromParts(2026, 12, 9, 8, 12)));
        nota(Nota("900102", "D", Hoje(11, 55)).Retorno("Rejeição: Uso Denegado", "205"));
    }
    // The cast checks that the window's body is the note panel, so the tests can reach its widgets
    // and its list directly.
    monitor::qt::TPainelNotas& Painel(monitor::TFTarvimel& janela) {
        auto* painel = dynamic_cast<monitor::qt::TPainelNotas*>(janela.Corpo());
        EXPECT_NE(painel, nullptr);
        return *painel;
    }
    // Looks the number up instead of assuming a position, because rows move when the list is
    // loaded again. Only the number is compared, not the series, and the first match wins; -1
    // means the note is not listed.
    int Linha(monitor::qt::TPainelNotas& painel, const std::string& numero) {
        for (int i = 0; i < painel.Lista().Quantidade(); ++i)
            if (painel.Lista().Nota(i).NumeroNF() == numero) return i;
        return -1;
    }
    // The machine's clock on the shop's zone (São Paulo, -03:00): the
    // times are shown as they are set here.
    testsupport::FusoMaquina fuso_{"<-03>3"};
    // Declared after fuso_, so it is set once the zone is in force and undone before the zone is
    // restored.
    foundation::ScopedClock relogio_;
};

TEST_F(JanelaTarvimel, TheListInTheMainWindow) {
    monitor::TFTarvimel janela;
    auto& painel = Painel(janela);
    janela.CarregarNotas();
    // An assertion that ends the test, because the marking further down uses this row as an index.
    ASSERT_GE(Linha(painel, "900101"), 0);
    EXPECT_EQ(janela.Estado().FProximaTentativa, DateTime::FromParts(2026, 12, 10, 12, 30));
    EXPECT_EQ(painel.LbProxAtu->text(), QStringLiteral("12:30"));
    EXPECT_EQ(painel.LbContingencia->text(), QStringLiteral("Sistema em contingência: SIM"));
    EXPECT_FALSE(painel.pnlMgsUsoDenegado->isHidden());

    // Shown, the window reloads on activation; the point of sale is in
    // contingency again and two notes are marked when the picture is taken.
    janela.RestaurarClick();
    // Delivers the pending show and activation events now. Left for later, their reload would drop
    // the marks made below.
    QApplication::processEvents();
    Executar("UPDATE PARANFCE SET CONTINGENCIA = 'S' WHERE CODEMPRESA = '01'");
    for (const char* numero : {"900101", "900100"}) {
        // The double click takes no row and acts on the current one, so the index has to be set
        // first.
        painel.GridNotas->setCurrentIndex(painel.Modelo().index(Linha(painel, numero), 1));
        painel.GridNotasDblClick();
    }
    EXPECT_TRUE(painel.btTransmissao->isEnabled());
    // This refresh still finds the 'S' written above and shows SIM; the next one, after the
    // picture, shows NÃO.
    janela.AtualizarRotulos();
    EXPECT_EQ(painel.LbContingencia->text(), QStringLiteral("Sistema em contingência: SIM"));
    EXPECT_FALSE(painel.pnlMgsUsoDenegado->isHidden());
    QApplication::processEvents();
    const QString pasta = QStringLiteral(NFCE_BINARY_DIR "/tests/monitor-window");
    // Saving the picture does not create missing folders, and save would then return false.
    QDir().mkpath(pasta);
    EXPECT_TRUE(janela.grab().save(pasta + "/janela_tarvimel.png"));

    // Runs stay refused after the denial, and each refusal takes the ERP
    // out of contingency: the next refresh says so.
    janela.AtualizarRotulos();
    EXPECT_EQ(painel.LbContingencia->text(), QStringLiteral("Sistema em contingência: NÃO"));
    EXPECT_FALSE(painel.pnlMgsUsoDenegado->isHidden());
}

TEST_F(JanelaTarvimel, ActivationReloadsOnlyWhileNothingIsBusy) {
    monitor::TFTarvimel janela;
    auto& painel = Painel(janela);
    janela.CarregarNotas();
    const int linha = Linha(painel, "900101");
    painel.GridNotas->setCurrentIndex(painel.Modelo().index(linha, 1));
    painel.GridNotasDblClick();
    const int antes = painel.Lista().Quantidade();
    // Written straight to the database, so the panel's count can change only if a reload really
    // runs.
    listatest::InserirNota(conexaoTeste_, Nota("900103", "T", Hoje(11, 59)).Empresa("01"));

    // sendEvent delivers at once and does not take ownership, so one event on the stack can be
    // sent repeatedly and its effect checked on the next line.
    QEvent ativar(QEvent::WindowActivate);
    for (auto operacao : {monitor::OperacaoMonitor::Transmissao, monitor::OperacaoMonitor::Regeneracao}) {
        janela.Estado().FOperacao = operacao;
        QApplication::sendEvent(&janela, &ativar);
        EXPECT_EQ(painel.Lista().Quantidade(), antes) << "no reload under a run or a regeneration";
        // A second sign that no reload ran: the mark is still on the same row.
        EXPECT_EQ(painel.Lista().Nota(linha).MARCADOR(), "S");
    }
    janela.Estado().FOperacao = monitor::OperacaoMonitor::Nenhuma;

    QApplication::sendEvent(&janela, &ativar);
    EXPECT_EQ(painel.Lista().Quantidade(), antes + 1);
    // The reload brought in the new note and dropped the mark, so there is nothing left to
    // transmit.
    EXPECT_FALSE(painel.btTransmissao->isEnabled());
}

// Closing a dialog activates the window again, so a reload on activation
// that fails (a column gone, the database down) opens no dialog: it is told
// as the reload timer's failure is (the log, the alerts list, a tray
// notice), once until a reload succeeds.
TEST_F(JanelaTarvimel, AFailedReloadOnActivationOpensNoDialogAndIsToldOnce) {
    monitor::TFTarvimel janela;
    janela.CarregarNotas();
    // Forgets what the first load recorded, so the checks below see only calls caused by the
    // activations.
    ui_->Limpar();
    QEvent ativar(QEvent::WindowActivate);
    const auto ativacoes = [&](int vezes) {
        for (int i = 0; i < vezes; ++i) QApplication::sendEvent(&janela, &ativar);
    };
    // Renaming a column the list reads makes the reload fail while the connection stays up;
    // renaming it back lets the next one succeed.
    const auto coluna = [&](const char* de, const char* para) {
        Executar(std::string("ALTER TABLE COMPLNFCE ALTER COLUMN ") + de + " TO " + para);
    };
    coluna("ULTIMORETORNOSEFAZ", "ULTIMORETORNOSEFAZ_X");
    // Three failures in a row must leave a single alert.
    ativacoes(3);
    EXPECT_TRUE(ui_->Textos(foundation::ui::RecordingUserInterface::Tipo::MensagemPadrao).empty())
        << "the activation's reload opened a dialog";
    EXPECT_EQ(monitor::TfrmAlertaInformacao::Alertas().size(), 1u);
    // Once a reload succeeds, the next failure is told again.
    coluna("ULTIMORETORNOSEFAZ_X", "ULTIMORETORNOSEFAZ");
    ativacoes(1);
    // The success adds no alert and removes none; it only allows the next failure to be told. The
    // two failures that follow therefore bring the total to 2, not 3.
    EXPECT_EQ(monitor::TfrmAlertaInformacao::Alertas().size(), 1u);
    coluna("ULTIMORETORNOSEFAZ", "ULTIMORETORNOSEFAZ_X");
    ativacoes(2);
    coluna("ULTIMORETORNOSEFAZ_X", "ULTIMORETORNOSEFAZ");
    EXPECT_EQ(monitor::TfrmAlertaInformacao::Alertas().size(), 2u);
    EXPECT_TRUE(ui_->Chamadas().empty());
    monitor::DefinirExibidorAlertas({});
    monitor::TfrmAlertaInformacao::ExibirAlertas();
}

TEST_F(JanelaTarvimel, WithoutATrayClosingMinimisesTheWindowInsteadOfHidingIt) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // the offscreen platform has none
    monitor::TFTarvimel janela;
    janela.RestaurarClick();
    QApplication::processEvents();
    ASSERT_TRUE(janela.isVisible());
    // close() returns false when the window refuses the close event.
    EXPECT_FALSE(janela.close()) << "closing never ends the program";
    QApplication::processEvents();
    // Qt still counts a minimised window as visible, so both checks are needed to tell minimising
    // from hiding.
    EXPECT_TRUE(janela.isVisible()) << "a hidden window without a tray icon can never be shown again";
    EXPECT_TRUE(janela.isMinimized());
    // Restored as before.
    janela.RestaurarClick();
    QApplication::processEvents();
    EXPECT_FALSE(janela.isMinimized());
}

}  // namespace
