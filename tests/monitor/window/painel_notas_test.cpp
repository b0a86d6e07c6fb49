// ctest-label: monitor-window
// ctest-needs: firebird
#include "monitor/lista/qt/painel_notas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "banco_lista.h"
#include "foundation/erp/complnfce_dao.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/para_nfce_dao.h"
#include "foundation/ui/recording_user_interface.h"
#include "monitor/lista/qt/cores_monitor.h"
#include "monitor/lista/qt/modelo_notas.h"
#include "support/ambiente_qt.h"
#include "support/fuso_maquina.h"
#include "support/temp_dir.h"

using foundation::DateTime;
using listatest::Nota;
using namespace monitor;
using namespace monitor::qt;

namespace {

// A widget cannot be built without a QApplication, so this runs before any fixture is constructed.
// GoogleTest takes ownership of the environment and deletes it itself.
const auto* const kAmbiente = testing::AddGlobalTestEnvironment(new testsupport::AmbienteQt);

// The fixed "now" that the expected values are worked out from: the next attempt is 12:00 plus 30
// minutes, a note of 11:00 today is still waiting, and one of 08:00 yesterday, 28 hours old, has
// expired.
const DateTime kAgora = DateTime::FromParts(2026, 12, 10, 12, 0, 0);

DateTime Hoje(int hora, int minuto = 0) { return DateTime::FromParts(2026, 12, 10, hora, minuto); }

// Runs are allowed unless the branch forbids contingency after a denial
// and its newest note is the denied one.
bool TransmissaoPermitida(foundation::SqlConnection& conexao, const std::string& filial) {
    auto paranfce = foundation::TParanfceDao(conexao).buscaPorEmpresa(filial);
    // A branch without a parameter row counts as allowed, and the search for a denied note is made
    // only when PERMITECONTINGENCIA is 0.
    if (!paranfce || paranfce->PERMITECONTINGENCIA != 0) return true;
    return foundation::TComplnfceDao(conexao).buscaUltimaDenegada(filial) == nullptr;
}

// Builds one panel over a test database, a fixed clock and a recording user interface. The panel
// sees them through callbacks that hold a pointer to the fixture, so the tests steer it by
// changing the fixture's members and then calling the handlers directly.
class PainelNotas : public ::testing::Test {
protected:
    PainelNotas() : relogio_(kAgora) {
        // The logs are reset here and again in the destructor, so that what one test leaves in
        // them does not reach the next.
        foundation::ResetLogsForTests();
        painel_ = std::make_unique<TPainelNotas>(Contexto());
    }
    ~PainelNotas() override { foundation::ResetLogsForTests(); }

    // The callbacks read the members when they are called, so a test can change filial_, proxima_
    // or estado_ after the panel exists. The explicit reference return types are needed: a lambda
    // without one returns a copy, and a time written by the panel would not reach proxima_.
    ContextoLista Contexto() {
        ContextoLista c;
        c.conexao = [this]() -> foundation::SqlConnection& { return banco_.conexao(); };
        c.filial = [this] { return filial_; };
        c.intervalo = [] { return 30; };
        c.transmissaoPermitida = [this] { return TransmissaoPermitida(banco_.conexao(), filial_); };
        c.proximaTentativa = [this]() -> DateTime& { return proxima_; };
        c.estado = [this]() -> const monitor::EstadoMonitor& { return estado_; };
        return c;
    }

    // The usual fixture: waiting, rejected, denied and expired notes.
    void NotasDaLoja() {
        // The emission times fall from 101 to 105, and tests rely on 101 being row 0. A test that
        // needs a particular later note finds it with Linha.
        banco_.Inserir(Nota("101", "T", Hoje(11)));
        banco_.Inserir(Nota("102", "R", Hoje(10)).Retorno("Rejeição: 225 - Falha no Schema XML"));
        banco_.Inserir(Nota("103", "D", Hoje(9)).Retorno("Uso Denegado", "301"));
        banco_.Inserir(Nota("104", "T", DateTime::FromParts(2026, 12, 9, 8, 0)));
        banco_.Inserir(Nota("105", "T", Hoje(7)).UltimaTransmissao(Hoje(7, 30)));
        painel_->CarregarNotas();
    }

    // Gives -1 when no row has the number; the colour test asserts on that before it uses the
    // result as an index.
    int Linha(const std::string& numero) const {
        for (int i = 0; i < painel_->Lista().Quantidade(); ++i)
            if (painel_->Lista().Nota(i).NumeroNF() == numero) return i;
        return -1;
    }
    // One letter per row in list order: "SNNNN" is five rows with the first one marked.
    std::string Marcas() const {
        std::string s;
        for (const auto& n : painel_->Lista().Notas()) s += n.MARCADOR();
        return s;
    }
    void DuploClique(int linha) {
        // The handler works on the current row, so the cell has to be made current before the
        // call. No mouse event is involved.
        painel_->GridNotas->setCurrentIndex(painel_->Modelo().index(linha, 1));
        painel_->GridNotasDblClick();
    }
    void Espaco(int linha) {
        painel_->GridNotas->setCurrentIndex(painel_->Modelo().index(linha, 1));
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        // The key goes through the event system, unlike the double click, so the grid's own wiring
        // of the space bar is tested too. sendEvent returns after the key was handled, so the mark
        // can be read on the next line.
        QApplication::sendEvent(painel_->GridNotas, &tecla);
    }
    void MarcarTodas(bool marcar) {
        // setChecked does not emit clicked, so the click handler has to be called by hand after
        // it.
        painel_->ckMarcarTodas->setChecked(marcar);
        painel_->ckMarcarTodasClick();
    }
    bool AcoesHabilitadas() const {
        // Transmit and Regenerate must agree at every look, which lets the tests use one answer
        // for both.
        EXPECT_EQ(painel_->btTransmissao->isEnabled(), painel_->btRegerar->isEnabled());
        return painel_->btTransmissao->isEnabled();
    }

    testsupport::ProgramFolderGuard pasta_;
    foundation::ScopedClock relogio_;
    foundation::ui::ScopedRecordingUserInterface ui_;
    listatest::BancoLista banco_;
    std::string filial_ = "07";
    // Starts null; the panel's first load fills it with the clock's time plus the interval.
    DateTime proxima_;
    monitor::EstadoMonitor estado_;  // the monitor busy or not (a run, a regeneration)
    // Declared last so that it is destroyed first, while the connection, the clock and the other
    // members its callbacks use still exist.
    std::unique_ptr<TPainelNotas> painel_;
};

TEST_F(PainelNotas, GridColumnsTitlesWidthsAndStatusColours) {
    NotasDaLoja();
    const TModeloNotas& modelo = painel_->Modelo();
    ASSERT_EQ(modelo.columnCount(), 8);
    const char* titulos[] = {"Marcar",       "Numero NFC-e", "Série", "Data Emissao", "Hora Emissao",
                             "Status",       "Ultima tentativa de transmissão", "Ultimo Retorno da Sefaz"};
    // -1 marks a column whose width is not checked.
    const int larguras[] = {41, 80, 37, -1, -1, 181, -1, 840};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(modelo.headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(titulos[c]));
        if (larguras[c] > 0) {
            EXPECT_EQ(painel_->GridNotas->columnWidth(c), larguras[c]) << c;
        }
    }

    struct {
        const char* numero;
        const char* status;
        QColor cor;
    } casos[] = {
        {"101", "Aguardando transmissão", QColor(0, 128, 0)},
        {"102", "Rejeitada", QColor(255, 0, 0)},
        {"103", "Denegada", QColor(255, 0, 0)},
        {"104", "Prazo Expirado", QColor(255, 128, 0)},
    };
    for (const auto& c : casos) {
        const int linha = Linha(c.numero);
        ASSERT_GE(linha, 0) << c.numero;
        // Starts at 1: the text colour of the mark column is not part of this check.
        for (int coluna = 1; coluna < 8; ++coluna)
            EXPECT_EQ(modelo.data(modelo.index(linha, coluna), Qt::ForegroundRole).value<QColor>(), c.cor) << c.numero;
        EXPECT_EQ(modelo.data(modelo.index(linha, TModeloNotas::colStatus)).toString(), QString::fromUtf8(c.status));
        EXPECT_EQ(modelo.data(modelo.index(linha, TModeloNotas::colMarcar)).toString(), QStringLiteral("N"));
        EXPECT_EQ(modelo.data(modelo.index(linha, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    }
    // The status is changed in the list with no reload, so the model must read the row at the time
    // it is asked.
    painel_->Lista().DefinirStatus(0, kStatusTransmitindo);
    EXPECT_EQ(modelo.data(modelo.index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    painel_->Lista().DefinirStatus(0, "outro");
    // A status outside the known ones gives an invalid value, which leaves the view to its default
    // text colour.
    EXPECT_FALSE(modelo.data(modelo.index(0, 2), Qt::ForegroundRole).isValid());
    // The number holds blue in the high byte and red in the low one: 15780518 is 0xF0CAA6, so red
    // is 0xA6 = 166, green 0xCA = 202 and blue 0xF0 = 240.
    EXPECT_EQ(CorBGR(15780518), QColor(166, 202, 240));

    const int l105 = Linha("105");
    EXPECT_EQ(modelo.data(modelo.index(l105, TModeloNotas::colUltimaTentativa)).toString(),
              QStringLiteral("10/12/2026 07:30:00"));
    EXPECT_EQ(modelo.data(modelo.index(l105, TModeloNotas::colDataEmissao)).toString(), QStringLiteral("10/12/2026"));
    EXPECT_EQ(modelo.data(modelo.index(l105, TModeloNotas::colHoraEmissao)).toString(), QStringLiteral("07:00"));
}

TEST_F(PainelNotas, AnAnswerWithLineBreaksShowsOnOneLineAndKeepsItsText) {
    banco_.Inserir(Nota("101", "R", Hoje(11)).Retorno("Rejeição:\r\nlinha dois\nlinha três"));
    painel_->CarregarNotas();
    const QModelIndex celula = painel_->Modelo().index(0, TModeloNotas::colUltimoRetorno);
    // "\r\n" becomes one space, not two, and a lone "\n" also becomes one. The untouched text
    // stays available under its own role.
    EXPECT_EQ(celula.data().toString(), QStringLiteral("Rejeição: linha dois linha três"));
    EXPECT_EQ(celula.data(TModeloNotas::PapelTextoCompleto).toString(),
              QStringLiteral("Rejeição:\r\nlinha dois\nlinha três"));
}

TEST_F(PainelNotas, MarkingByDoubleClickSpaceBarAndMarkAll) {
    NotasDaLoja();
    const int denegada = Linha("103");
    EXPECT_FALSE(AcoesHabilitadas());

    DuploClique(0);
    EXPECT_EQ(painel_->Lista().Nota(0).MARCADOR(), "S");
    EXPECT_TRUE(AcoesHabilitadas());
    EXPECT_EQ(painel_->GridNotas->currentIndex().row(), 0);
    Espaco(1);
    EXPECT_EQ(painel_->Lista().Nota(1).MARCADOR(), "S");
    EXPECT_EQ(painel_->GridNotas->currentIndex().row(), 1);
    // A denied row can still be marked by hand, but it blocks both actions even though rows 0 and
    // 1 are marked and could be sent.
    Espaco(denegada);
    EXPECT_EQ(painel_->Lista().Nota(denegada).MARCADOR(), "S");
    EXPECT_FALSE(AcoesHabilitadas()) << "a marked denied row keeps Transmit and Regenerate off";
    // Unmarking the denied row is enough to bring the buttons back, since rows 0 and 1 kept their
    // marks.
    DuploClique(denegada);
    EXPECT_TRUE(AcoesHabilitadas());
    DuploClique(0);
    DuploClique(1);
    EXPECT_EQ(Marcas(), "NNNNN");
    EXPECT_FALSE(AcoesHabilitadas());

    // The cursor is put on row 3 first, so that finding it on row 0 afterwards shows that marking
    // all moved it.
    painel_->GridNotas->setCurrentIndex(painel_->Modelo().index(3, 1));
    MarcarTodas(true);
    EXPECT_EQ(painel_->Lista().Nota(denegada).MARCADOR(), "N") << "Marcar Todas never marks a denied row";
    // Instantaneo(true) copies the marked rows alone: five notes less the denied one.
    EXPECT_EQ(painel_->Lista().Instantaneo(true).size(), 4u);
    EXPECT_EQ(painel_->GridNotas->currentIndex().row(), 0);
    EXPECT_TRUE(AcoesHabilitadas());
    MarcarTodas(false);
    EXPECT_EQ(Marcas(), "NNNNN");
    EXPECT_FALSE(AcoesHabilitadas());
}

TEST_F(PainelNotas, AnExpiredDeniedRowCountsAsDenied) {
    banco_.Inserir(Nota("101", "T", Hoje(11)));
    // Fifty hours before the clock, so the row shows the expired text although it is stored as
    // denied. The denied rule therefore cannot be read from the status text.
    banco_.Inserir(Nota("102", "D", DateTime::FromParts(2026, 12, 8, 10, 0)));
    painel_->CarregarNotas();
    ASSERT_EQ(painel_->Lista().Nota(1).Status(), "Prazo Expirado");
    MarcarTodas(true);
    EXPECT_EQ(Marcas(), "SN");
    // Row 0 is still marked from the step before, so the buttons go off because of the denied row
    // and not for want of a mark.
    DuploClique(1);
    EXPECT_FALSE(AcoesHabilitadas());
}

TEST_F(PainelNotas, MarkAllOnAnEmptyListDoesNothing) {
    painel_->CarregarNotas();
    // Marking all goes to the first row, which an empty list does not have.
    MarcarTodas(true);
    EXPECT_EQ(painel_->Lista().Quantidade(), 0);
    EXPECT_FALSE(AcoesHabilitadas());
}

TEST_F(PainelNotas, AReloadClearsMarksUnchecksMarkAllAndDisablesTheButtons) {
    NotasDaLoja();
    MarcarTodas(true);
    ASSERT_TRUE(AcoesHabilitadas());
    painel_->CarregarNotas();
    EXPECT_EQ(Marcas(), "NNNNN");
    EXPECT_FALSE(painel_->ckMarcarTodas->isChecked());
    EXPECT_FALSE(AcoesHabilitadas());

    // Repeats the reload with one mark made by hand and the box unchecked, so the buttons must go
    // off without any change of the box to trigger it.
    DuploClique(0);
    ASSERT_TRUE(AcoesHabilitadas());
    painel_->CarregarNotas();
    EXPECT_FALSE(AcoesHabilitadas());
}

TEST_F(PainelNotas, NoReloadWhileARunOrARegenerationIsBusy) {
    NotasDaLoja();
    DuploClique(0);
    const auto copia = painel_->Lista().Instantaneo(true);
    estado_.FOperacao = monitor::OperacaoMonitor::Transmissao;
    // Gives the refused reload something to miss: had it run, the count would be 6 and the mark on
    // row 0 would be gone.
    banco_.Inserir(Nota("106", "T", Hoje(11, 30)));
    painel_->RecarregarSeLivre();
    EXPECT_EQ(painel_->Lista().Quantidade(), 5);
    EXPECT_EQ(Marcas(), "SNNNN");
    ASSERT_EQ(copia.size(), 1u);
    EXPECT_EQ(copia[0].NumeroNF(), "101");
    estado_.FOperacao = monitor::OperacaoMonitor::Nenhuma;
    painel_->RecarregarSeLivre();
    EXPECT_EQ(painel_->Lista().Quantidade(), 6);
    EXPECT_EQ(copia[0].NumeroNF(), "101") << "the run's copy is its own";
}

TEST_F(PainelNotas, NothingIsLoadedWithoutABranch) {
    NotasDaLoja();
    filial_ = "";
    painel_->CarregarNotas();
    // An empty branch leaves the rows already loaded in place; it does not clear the list.
    EXPECT_EQ(painel_->Lista().Quantidade(), 5);
}

TEST_F(PainelNotas, LabelsContingencyStateAndDenialPanel) {
    NotasDaLoja();
    EXPECT_EQ(painel_->LbQtdeNotasConting->text(), QStringLiteral("3"));
    EXPECT_EQ(painel_->LbProxAtu->text(), QStringLiteral("12:30"));
    // isHidden is asked instead of isVisible because the panel is not shown in this test: a child
    // of an unshown window is not visible, even when nothing hid it.
    EXPECT_FALSE(painel_->LbProxAtu->isHidden());
    EXPECT_FALSE(painel_->LbProxAtuDesc->isHidden());
    EXPECT_EQ(painel_->LbContingencia->text(), QStringLiteral("Sistema em contingência: SIM"));
    EXPECT_EQ(painel_->LbContingencia->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(painel_->pnlMgsUsoDenegado->isHidden());

    // The next attempt stays where it was first put.
    relogio_.SetNow(kAgora.AddMinutes(10));
    // The clock now stands at 12:10, so a recalculated attempt would read 12:40. Forbidding
    // contingency is one half of the denial rule; here the newest note is 101 of 11:00, newer than
    // the denied 103 of 09:00.
    banco_.Executar("UPDATE PARANFCE SET CONTINGENCIA = 'N', PERMITECONTINGENCIA = 0 WHERE CODEMPRESA = '07'");
    painel_->AtualizarRotulos();
    EXPECT_EQ(painel_->LbProxAtu->text(), QStringLiteral("12:30"));
    EXPECT_EQ(painel_->LbContingencia->text(), QStringLiteral("Sistema em contingência: NÃO"));
    EXPECT_EQ(painel_->LbContingencia->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(painel_->pnlMgsUsoDenegado->isHidden()) << "the newest note is not the denied one";

    // Denied at 11:50, it is now the newest note, which completes the rule and brings the panel
    // up.
    banco_.Inserir(Nota("106", "D", Hoje(11, 50)));
    painel_->CarregarNotas();
    EXPECT_FALSE(painel_->pnlMgsUsoDenegado->isHidden());
    EXPECT_EQ(painel_->lblUsoDenegado->text().toStdString(), TPainelNotas::kTextoUsoDenegado);
    EXPECT_EQ(painel_->lblUsoDenegado->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(painel_->pnlMgsUsoDenegado->height(), 60);

    // Written from outside the panel, as another holder of the same value would do; the label must
    // follow it.
    proxima_ = DateTime::FromParts(2026, 12, 10, 13, 5);
    painel_->AtualizarRotulos();
    EXPECT_EQ(painel_->LbProxAtu->text(), QStringLiteral("13:05"));
}

TEST_F(PainelNotas, EveryTimeOnTheScreenIsOnTheShopsClock) {
    // The machine's clock on UTC, the shop at -03:00: at 03:31 UTC it is
    // 00:31 there. The emission times are the shop's; the last attempt was
    // stored from the machine's clock, as the next run is planned on it.
    testsupport::FusoMaquina utc("UTC0");
    banco_.FilialNoCeara();
    relogio_.SetNow(DateTime::FromParts(2026, 12, 14, 3, 31));
    banco_.Inserir(Nota("301", "T", DateTime::FromParts(2026, 12, 13, 22, 27))
                       .UltimaTransmissao(DateTime::FromParts(2026, 12, 14, 3, 30, 49)));
    // The day-zero moment means no attempt was made, and must still read so here instead of as a
    // time moved by three hours.
    banco_.Inserir(Nota("302", "R", DateTime::FromParts(2026, 12, 13, 22, 0))
                       .UltimaTransmissao(DateTime::FromParts(1899, 12, 30)));
    painel_->CarregarNotas();
    const TModeloNotas& modelo = painel_->Modelo();
    const auto celula = [&](const std::string& numero, int coluna) {
        return modelo.data(modelo.index(Linha(numero), coluna)).toString().toStdString();
    };
    EXPECT_EQ(celula("301", TModeloNotas::colDataEmissao), "13/12/2026");
    EXPECT_EQ(celula("301", TModeloNotas::colHoraEmissao), "22:27");
    EXPECT_EQ(celula("301", TModeloNotas::colStatus), "Aguardando transmissão");
    EXPECT_EQ(celula("301", TModeloNotas::colUltimaTentativa), "14/12/2026 00:30:49");
    EXPECT_EQ(celula("302", TModeloNotas::colUltimaTentativa), "Não Transmitida");
    // 03:31 plus 30 minutes is 04:01 on the machine, which is 01:01 at the shop.
    EXPECT_EQ(painel_->LbProxAtu->text().toStdString(), "01:01");
}

TEST_F(PainelNotas, RefreshHoldsTheHeartbeatTimerOffAroundItsReload) {
    QTimer atividade;
    atividade.setInterval(60000);
    atividade.start();
    painel_->DefinirTimerAtividade(&atividade);
    NotasDaLoja();
    bool ativoDuranteRecarga = true;
    banco_.Inserir(Nota("106", "T", Hoje(11, 30)));
    ContextoLista c = Contexto();
    // The original callback is copied out before it is replaced. A wrapper that called c.filial by
    // reference would call itself without end.
    auto filial = c.filial;
    // The reload asks for the branch, so this callback can look at the timer in the middle of it.
    // The flag starts true, so the test also fails if the callback is not reached.
    c.filial = [&, filial] {
        ativoDuranteRecarga = atividade.isActive();
        return filial();
    };
    TPainelNotas painel(c);
    painel.DefinirTimerAtividade(&atividade);
    painel.BtAtualizarClick();
    EXPECT_FALSE(ativoDuranteRecarga);
    EXPECT_TRUE(atividade.isActive());
    EXPECT_EQ(painel.Lista().Quantidade(), 6);
}

TEST_F(PainelNotas, ConfigureOpensTheSettingsThenReloads) {
    NotasDaLoja();
    banco_.Inserir(Nota("106", "T", Hoje(11, 30)));
    bool aberto = false;
    painel_->DefinirAcaoConfigurar([&] {
        aberto = true;
        // Still 5 while the settings are open: the reload has to come after they close, or it
        // would work with the old settings.
        EXPECT_EQ(painel_->Lista().Quantidade(), 5);
    });
    painel_->BtConfigClick();
    EXPECT_TRUE(aberto);
    EXPECT_EQ(painel_->Lista().Quantidade(), 6);
}

TEST_F(PainelNotas, AReloadThatFailsShowsTheErrorDialog) {
    NotasDaLoja();
    // The folder holds no such database file, so the failure comes up when the load uses the
    // connection. CarregarNotas must turn it into one dialog and not let it out to the caller.
    foundation::SqlConnection quebrada({(pasta_.path() / "nao-existe.fdb").string(), "SYSDBA", "masterkey", ""});
    ContextoLista c = Contexto();
    c.conexao = [&]() -> foundation::SqlConnection& { return quebrada; };
    TPainelNotas painel(c);
    painel.CarregarNotas();
    EXPECT_EQ(painel.Lista().Quantidade(), 0);
    const auto erros = ui_->Textos(foundation::ui::RecordingUserInterface::Tipo::MensagemPadrao);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_FALSE(erros[0].empty());
}

// The list as a person sees it, kept beside the test programs for a look.
TEST_F(PainelNotas, Screenshot) {
    banco_.Inserir(Nota("000101", "T", Hoje(11, 42)));
    banco_.Inserir(Nota("000100", "R", Hoje(11, 15))
                       .UltimaTransmissao(Hoje(11, 20))
                       .Retorno("Rejeição: 778 - Informado NCM inexistente - [nItem:2]", "778")
                       .Xml(listatest::XmlAssinado({{"7891000100103", "ARROZ TIPO 1 5KG"}, {"7891000055120", "FEIJÃO CARIOCA 1KG"}})));
    banco_.Inserir(Nota("000099", "D", Hoje(10, 3)).Retorno("Uso Denegado: Irregularidade fiscal do emitente", "301"));
    banco_.Inserir(Nota("000098", "T", Hoje(9, 58)).UltimaTransmissao(Hoje(10, 30)).Retorno("Não foi possível conectar-se ao servidor remoto"));
    banco_.Inserir(Nota("000097", "T", DateTime::FromParts(2026, 12, 9, 8, 12)));
    banco_.Inserir(Nota("000096", "R", DateTime::FromParts(2026, 12, 8, 17, 40)).Retorno("Rejeição: 539 - Duplicidade de NF-e com diferença na Chave de Acesso", "539"));
    // With note 102, denied at 11:55 and the newest, this makes the denial panel part of the
    // picture.
    banco_.Executar("UPDATE PARANFCE SET PERMITECONTINGENCIA = 0 WHERE CODEMPRESA = '07'");
    banco_.Inserir(Nota("000102", "D", Hoje(11, 55)).Retorno("Rejeição: Uso Denegado", "205"));

    QWidget janela;
    janela.setWindowTitle(QStringLiteral("Monitor de contingência NFC-e - v.29.07vi0"));
    janela.resize(881, 604);
    auto* layout = new QVBoxLayout(&janela);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is its parent and deletes it, so there is no delete here.
    TPainelNotas* painel = new TPainelNotas(Contexto(), &janela);
    layout->addWidget(painel);
    painel->CarregarNotas();
    // Rows 2 and 1 are marked so that the picture shows both marked and unmarked rows.
    painel->GridNotas->setCurrentIndex(painel->Modelo().index(2, 1));
    painel->GridNotasDblClick();
    painel->GridNotas->setCurrentIndex(painel->Modelo().index(1, 1));
    painel->GridNotasDblClick();
    janela.show();
    // Lets the pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    const QString pasta = QStringLiteral(NFCE_BINARY_DIR "/tests/monitor-window");
    QDir().mkpath(pasta);
    EXPECT_TRUE(janela.grab().save(pasta + "/lista_notas.png"));
}

}  // namespace
