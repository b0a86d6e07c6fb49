// ctest-label: monitor-window
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>

#include "foundation/logging/logs.h"
#include "monitor/alertas/alerta_bandeja.h"
#include "monitor/alertas/lista_alertas.h"
#include "monitor/alertas/qt/frm_alerta.h"
#include "monitor/alertas/qt/frm_alerta_informacao.h"
#include "support/ambiente_qt.h"
#include "support/temp_dir.h"

using namespace monitor;

namespace {

// Registered while static objects are built, so googletest knows the environment before the first
// test runs. Googletest takes ownership of the object and deletes it, which is why nothing here
// does.
const auto* const kAmbiente = testing::AddGlobalTestEnvironment(new testsupport::AmbienteQt);

// Delivers the key straight to the widget and returns once it is handled, so neither keyboard
// focus nor an event loop is needed. sendEvent does not take ownership, so the event can live on
// the stack.
void Tecla(QWidget* alvo, int tecla) {
    QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(alvo, &press);
}

// The alert list is reached through static methods and outlives a single test, so this fixture has
// to leave it empty and without a displayer for the next one.
class ListaAlertas : public ::testing::Test {
protected:
    ListaAlertas() {
        foundation::ResetLogsForTests();
        foundation::IniciarLog("Alertas", "S");
        // Records the lists that would have been shown instead of opening a window. The lambda
        // holds `this`, so it must be unregistered before the fixture is gone.
        DefinirExibidorAlertas([this](const std::vector<TAlertaInformacao>& a) { exibidas_.push_back(a); });
    }
    // The order matters: the displayer goes first, so that draining the rows a test left behind
    // cannot call a lambda of that test or throw out of a destructor. Without a displayer the
    // drained rows go to the log, so the log is reset last.
    ~ListaAlertas() override {
        DefinirExibidorAlertas(nullptr);
        TfrmAlertaInformacao::ExibirAlertas();
        foundation::ResetLogsForTests();
    }
    // Built before the constructor's body and destroyed after the destructor's, so the guard is in
    // place for the whole time the log is in use.
    testsupport::ProgramFolderGuard pasta_;
    // One entry per call of the displayer, holding the complete list of that call.
    std::vector<std::vector<TAlertaInformacao>> exibidas_;
};

TEST_F(ListaAlertas, AlertsOfAutomaticRunsWaitForTheNextManualRun) {
    EXPECT_FALSE(TfrmAlertaInformacao::Existe());
    TfrmAlertaInformacao::ExibirAlertas();
    EXPECT_TRUE(exibidas_.empty()) << "a run without alerts shows no window";

    // AdicionarAlerta creates the list when there is none; IncluirMensagem, used for the third
    // row, appends to a list that already exists.
    TfrmAlertaInformacao::AdicionarAlerta("101", "001", "Falha na consulta da nota", taAlerta);
    EXPECT_TRUE(TfrmAlertaInformacao::Existe());
    // A message is cut to 2000 characters: of these 2500, 2000 reach the displayer.
    TfrmAlertaInformacao::AdicionarAlerta("102", "001", std::string(2500, 'z'), taAlerta);
    TfrmAlertaInformacao::IncluirMensagem("103", "091", "Terceira", taErro);
    ASSERT_EQ(TfrmAlertaInformacao::Alertas().size(), 3u);

    TfrmAlertaInformacao::ExibirAlertas();
    ASSERT_EQ(exibidas_.size(), 1u);
    const auto& a = exibidas_[0];
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].NumeroNFCe, "101");
    EXPECT_EQ(a[0].SerieNFCe, "001");
    EXPECT_EQ(a[0].Mensagem, "Falha na consulta da nota");
    EXPECT_EQ(a[0].MsgDlgType, taAlerta);
    EXPECT_EQ(a[1].Mensagem.size(), 2000u);
    EXPECT_EQ(a[2].MsgDlgType, taErro);
    // Showing hands the rows over and lets the list go, so the ExibirAlertas at the end of this
    // test finds nothing and the count of displays stays at 1.
    EXPECT_FALSE(TfrmAlertaInformacao::Existe());

    TfrmAlertaInformacao::IncluirMensagem("104", "001", "sem lista", taAlerta);
    EXPECT_FALSE(TfrmAlertaInformacao::Existe()) << "a row needs a list";
    TfrmAlertaInformacao::ExibirAlertas();
    EXPECT_EQ(exibidas_.size(), 1u);
}

TEST_F(ListaAlertas, TheListIsLetGoAlsoWhenShowingFails) {
    // The displayer's exception must reach the caller, yet the list has to be released on the way
    // out; otherwise the next run would show the same alerts again.
    DefinirExibidorAlertas([](const std::vector<TAlertaInformacao>&) { throw std::runtime_error("sem tela"); });
    TfrmAlertaInformacao::AdicionarAlerta("101", "001", "x", taAlerta);
    EXPECT_THROW(TfrmAlertaInformacao::ExibirAlertas(), std::runtime_error);
    EXPECT_FALSE(TfrmAlertaInformacao::Existe());
}

TEST_F(ListaAlertas, WithoutAWindowTheAlertsAreLogged) {
    // With no displayer registered ExibirAlertas falls back to one log line per alert, built from
    // number, series and message, so the alerts are not lost.
    DefinirExibidorAlertas(nullptr);
    TfrmAlertaInformacao::AdicionarAlerta("101", "001", "Falha na consulta", taAlerta);
    TfrmAlertaInformacao::ExibirAlertas();
    const std::string log = testsupport::ReadFile(foundation::GetLog().NomeArquivo());
    EXPECT_NE(log.find("NFC-e 101 série 001: Falha na consulta"), std::string::npos) << log;
}

TEST(JanelaAlertas, RowsColoursDetailsPageAndEscape) {
    // The qt:: class is the dialog itself, built from a finished list; the unqualified class of
    // the same name is the static list used by the tests above.
    qt::TfrmAlertaInformacao janela({{"101", "001", "Primeira", taAlerta},
                                     {"102", "001", "Segunda\r\ncom quebra", taErro},
                                     {"103", "091", "Terceira", taInformacao}});
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Alertas e Informações"));
    EXPECT_EQ(janela.size(), QSize(646, 348));
    ASSERT_EQ(janela.dbgMensagens->rowCount(), 3);
    EXPECT_EQ(janela.dbgMensagens->horizontalHeaderItem(0)->text(), QStringLiteral("Número"));
    EXPECT_EQ(janela.dbgMensagens->horizontalHeaderItem(1)->text(), QStringLiteral("Série"));
    EXPECT_EQ(janela.dbgMensagens->horizontalHeaderItem(2)->text(), QStringLiteral("Mensagem"));
    EXPECT_EQ(janela.dbgMensagens->columnWidth(0), 65);
    EXPECT_EQ(janela.dbgMensagens->columnWidth(2), 505);
    // Row 2, column 1 is the third alert's series: it is shown as text, so the leading zero of 091
    // stays.
    EXPECT_EQ(janela.dbgMensagens->item(2, 1)->text(), QStringLiteral("091"));
    // The legend's texts, its title first and without a colon.
    QStringList legenda;
    // Labels without text are left out. The comparison depends on the order of the child objects,
    // not on where they stand on the screen.
    for (const auto* rotulo : janela.findChild<QFrame*>("Legenda")->findChildren<QLabel*>())
        if (!rotulo->text().isEmpty()) legenda << rotulo->text();
    EXPECT_EQ(legenda, (QStringList{"Legenda", "Alerta", "Erro", "Informação"}));

    EXPECT_EQ(qt::TfrmAlertaInformacao::CorDoTipo(taAlerta), QColor(252, 227, 141));
    EXPECT_EQ(qt::TfrmAlertaInformacao::CorDoTipo(taErro), QColor(255, 159, 159));
    EXPECT_EQ(qt::TfrmAlertaInformacao::CorDoTipo(taInformacao), QColor(155, 205, 255));
    // A type without a colour of its own gives an invalid QColor, which a caller can tell apart
    // from a real one.
    EXPECT_FALSE(qt::TfrmAlertaInformacao::CorDoTipo(7).isValid());

    janela.show();
    EXPECT_EQ(janela.pgcMensagens->currentWidget(), janela.tabMensagens);
    EXPECT_FALSE(janela.btnOk->isHidden());
    EXPECT_TRUE(janela.btnVoltar->isHidden());

    // Emitting the table's signal stands in for a mouse double click. The row alone picks the
    // alert: row 1 is note 102, whichever column is hit.
    emit janela.dbgMensagens->cellDoubleClicked(1, 2);
    EXPECT_EQ(janela.pgcMensagens->currentWidget(), janela.tabInfoAvancada);
    EXPECT_EQ(janela.edtNumero->text(), QStringLiteral("102"));
    EXPECT_EQ(janela.edtSerie->text(), QStringLiteral("001"));
    // The editor keeps the message as lines of text, so the CR LF of the alert reads back as a
    // single LF.
    EXPECT_EQ(janela.mmMensagem->toPlainText(), QStringLiteral("Segunda\ncom quebra"));
    EXPECT_TRUE(janela.btnOk->isHidden());
    EXPECT_FALSE(janela.btnVoltar->isHidden());
    EXPECT_TRUE(janela.edtNumero->isReadOnly());

    // Escape depends on the page: on the details it returns to the list and the dialog stays open,
    // and on the list, further down, it closes the dialog as Rejected.
    Tecla(&janela, Qt::Key_Escape);
    EXPECT_EQ(janela.pgcMensagens->currentWidget(), janela.tabMensagens) << "Escape on the details page goes back";
    EXPECT_TRUE(janela.isVisible());
    emit janela.dbgMensagens->cellDoubleClicked(0, 0);
    janela.btnVoltar->click();
    EXPECT_EQ(janela.pgcMensagens->currentWidget(), janela.tabMensagens);
    Tecla(&janela, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), QDialog::Rejected);

    // The picture is for looking at; the check is just that it can be saved. The folder must exist
    // beforehand, and the dialog, closed by the last Escape, has to be shown again and laid out
    // before it is grabbed.
    const QString pasta = QStringLiteral(NFCE_BINARY_DIR "/tests/monitor-window");
    QDir().mkpath(pasta);
    janela.show();
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + "/alertas.png"));
}

TEST(JanelaAlertas, OkClosesWithTheOkResult) {
    qt::TfrmAlertaInformacao janela({{"101", "001", "Primeira", taAlerta}});
    janela.show();
    janela.btnOk->click();
    EXPECT_EQ(janela.result(), QDialog::Accepted);
}

TEST(PosicaoAlertaBandeja, AboveTheTaskBarAtTheBottomRight) {
    // Rectangles are given by their edges (left, top, right, bottom), not by size. In the last
    // case the screen starts at 1920 and ends at 3200: 3200-226-15 = 2959 across and
    // 1024-(95+5)-(30+20) = 874 down, both in desktop coordinates.
    struct {
        Retangulo tela, barra;
        int larguraCliente, alturaJanela;
        int esquerda, topo;
    } casos[] = {
        // 1366x768 with a 40-pixel bar at the bottom: 1366-226-15, 768-(120+5)-(40+20).
        {{0, 0, 1366, 768}, {0, 728, 1366, 768}, 226, 120, 1125, 583},
        // A bar whose top edge is at -2 counts as 30 pixels: 55 + window above the bottom.
        {{0, 0, 1366, 768}, {-2, -2, 1368, 40}, 226, 120, 1125, 593},
        // No bar at the bottom.
        {{0, 0, 1920, 1080}, {0, 1080, 1920, 1080}, 226, 95, 1679, 960},
        // A second screen right of the first.
        {{1920, 0, 3200, 1024}, {1920, 994, 3200, 1024}, 226, 95, 2959, 874},
    };
    for (const auto& c : casos) {
        const Posicao p = PosicaoAlertaBandeja(c.tela, c.barra, c.larguraCliente, c.alturaJanela);
        EXPECT_EQ(p.esquerda, c.esquerda);
        EXPECT_EQ(p.topo, c.topo);
    }
}

TEST(PosicaoAlertaBandeja, TaskBarFromTheScreenAndItsAvailableArea) {
    const Retangulo tela{0, 0, 1366, 768};
    // The bar is taken as the strip between the bottom of the available area and the bottom of the
    // screen: 768-728 = 40. A bar at the top leaves no such strip, so it comes out with height 0
    // at 768.
    const Retangulo embaixo = BarraTarefas(tela, {0, 0, 1366, 728});
    EXPECT_EQ(embaixo.topo, 728);
    EXPECT_EQ(embaixo.Altura(), 40);
    const Retangulo emCima = BarraTarefas(tela, {0, 30, 1366, 768});
    EXPECT_EQ(emCima.Altura(), 0);
    EXPECT_EQ(emCima.topo, 768);
    EXPECT_EQ(BarraTarefas(tela, tela).Altura(), 0);
}

class AlertaBandeja : public ::testing::Test {
protected:
    ~AlertaBandeja() override {
        // A test that stops at a failed assertion can leave its notification open, and the next
        // test would then reuse it. Deleting it directly needs no event loop.
        if (auto* a = qt::AlertaBandejaAtual()) delete a;
        // The registered displayer refers to a main window that is local to its test, so it must
        // not stay registered.
        DefinirExibidorAlertaBandeja(nullptr);
    }
};

TEST_F(AlertaBandeja, ShownPlacedCountingDownAndReused) {
    int aberturas = 0;
    qt::TFrmAlerta* alerta = qt::ExibirAlertaBandejaQt(nullptr, "Primeira falha", 1200, [&] { ++aberturas; });
    ASSERT_NE(alerta, nullptr);
    EXPECT_TRUE(alerta->isVisible());
    EXPECT_EQ(alerta->windowTitle(), QStringLiteral("Monitor de Contingência"));
    EXPECT_EQ(alerta->size(), QSize(226, 95));
    EXPECT_TRUE(alerta->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(alerta->LbMensagem->text(), QStringLiteral("Primeira falha"));
    EXPECT_EQ(alerta->Contagem(), 1200);
    EXPECT_TRUE(alerta->Timer->isActive());
    // One tick a second, and each tick takes one off the count: 1200 means twenty minutes.
    EXPECT_EQ(alerta->Timer->interval(), 1000);
    EXPECT_EQ(alerta->LbMensagem->palette().color(QPalette::WindowText), QColor(14, 28, 84));
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    // QRect::right() is the last pixel inside the rectangle, one less than the edge, hence the +1
    // before taking off the width and the margin of 15.
    EXPECT_EQ(alerta->x(), tela.right() + 1 - 226 - 15);

    // The ticks are called directly, so the test does not wait five seconds.
    for (int i = 0; i < 5; ++i) alerta->TimerTimer();
    EXPECT_EQ(alerta->Contagem(), 1195);

    // A second failed run while the notification is open: the same window,
    // the new text, a new countdown.
    alerta->move(10, 10);
    qt::TFrmAlerta* segundo = qt::ExibirAlertaBandejaQt(nullptr, "Segunda falha", 1200, [&] { ++aberturas; });
    EXPECT_EQ(segundo, alerta);
    EXPECT_EQ(segundo->LbMensagem->text(), QStringLiteral("Segunda falha"));
    EXPECT_EQ(segundo->Contagem(), 1200);
    // The window had been moved to x = 10, so this shows that a reused notification is placed
    // again as well.
    EXPECT_EQ(segundo->x(), tela.right() + 1 - 226 - 15);

    const QString pasta = QStringLiteral(NFCE_BINARY_DIR "/tests/monitor-window");
    QDir().mkpath(pasta);
    QApplication::processEvents();
    EXPECT_TRUE(alerta->grab().save(pasta + "/alerta_bandeja.png"));

    QPointer<qt::TFrmAlerta> vigia(alerta);
    alerta->btAbrirMonitor->click();
    // Both displays passed a callback that counts. A result of 1 shows that the second replaced
    // the first; with both still attached one click would count 2.
    EXPECT_EQ(aberturas, 1);
    // The window is freed through a deferred deletion, which processEvents does not carry out
    // here, so the event is sent explicitly. From here on `alerta` and `segundo` dangle; the
    // QPointer is what may still be asked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigia.isNull()) << "closing frees the notification";
    EXPECT_EQ(qt::AlertaBandejaAtual(), nullptr);
}

TEST_F(AlertaBandeja, TheCountdownClosesItAndTheNextOneIsNew) {
    qt::TFrmAlerta* alerta = qt::ExibirAlertaBandejaQt(nullptr, "Falha", 3, {});
    QPointer<qt::TFrmAlerta> vigia(alerta);
    // Counts 3, 2, 1 with the window still open; the third tick reaches 0, stops the timer and
    // closes it.
    alerta->TimerTimer();
    alerta->TimerTimer();
    EXPECT_TRUE(alerta->isVisible());
    alerta->TimerTimer();
    EXPECT_FALSE(alerta->Timer->isActive());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigia.isNull());

    // Escape and the close button must free the window just as the countdown does, each checked on
    // a fresh notification.
    qt::TFrmAlerta* novo = qt::ExibirAlertaBandejaQt(nullptr, "Outra", 1200, {});
    QPointer<qt::TFrmAlerta> vigiaNovo(novo);
    Tecla(novo, Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigiaNovo.isNull()) << "Escape closes";

    novo = qt::ExibirAlertaBandejaQt(nullptr, "Mais uma", 1200, {});
    vigiaNovo = novo;
    novo->BtFechar->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigiaNovo.isNull());
}

TEST_F(AlertaBandeja, TheRegisteredNotificationIsReachedThroughTheSeam) {
    QWidget principal;
    // Links ExibirAlertaBandeja, which knows neither Qt nor a parent, to the Qt notification and
    // to this main window, which becomes its parent and is what its button shows.
    qt::RegistrarAlertaBandejaQt(&principal);
    ExibirAlertaBandeja("Não foi possível transmitir uma ou mais notas em contingência. Favor verificar.", 1200);
    qt::TFrmAlerta* alerta = qt::AlertaBandejaAtual();
    ASSERT_NE(alerta, nullptr);
    EXPECT_EQ(alerta->parentWidget(), &principal);
    EXPECT_FALSE(principal.isVisible());
    alerta->btAbrirMonitor->click();
    EXPECT_TRUE(principal.isVisible()) << "Abrir Monitor shows the main window";
}

}  // namespace
