// ctest-label: monitor-run
// ctest-needs: firebird
// The Transmit button of the main window: a click runs a run over the
// list's marked rows; the rows read "Transmitindo" and the controls are
// off while it works; afterwards the list, the controls, the alerts list
// and the tray notification show what came of it.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include "emission/signer/comando_assinador.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/ui/pending_events.h"
#include "monitor/alertas/qt/frm_alerta.h"
#include "monitor/alertas/qt/frm_alerta_informacao.h"
#include "monitor/lista/nota_contingencia.h"
#include "monitor/lista/qt/modelo_notas.h"
#include "monitor/lista/qt/painel_notas.h"
#include "monitor/qt/ftarvimel.h"
#include "monitor/regeneracao/qt/regerar_notas.h"
#include "monitor/regeneracao/regerar_xml.h"
#include "monitor/run/loja_monitor.h"
#include "monitor/window/banco_lista.h"
#include "support/ambiente_qt.h"
#include "support/temp_dir.h"

using namespace testrun;

namespace {

const auto* const kAmbiente = testing::AddGlobalTestEnvironment(new testsupport::AmbienteQt);

const QString kPasta = QStringLiteral(NFCE_BINARY_DIR "/tests/monitor-run");

class PainelTransmissao : public LojaMonitor {
protected:
    PainelTransmissao() {
        // Note 123 (signed, with its batch) and note 124, which has no XML,
        // both sold today and waiting in the list, newest first.
        loja_.Executar("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, DT_EMISSAO, HORASAIDA) VALUES "
                       "('01', '123', '01', 'P123', '2024-03-05', '13:50:00')");
        listatest::InserirNota(loja_.conexao_, listatest::Nota("124", "T", kAgora.AddMinutes(-5)).Empresa("01"));
        loja_.Executar("UPDATE PARANFCE SET CONTINGENCIA = 'S', PERMITECONTINGENCIA = 1 WHERE CODEMPRESA = '01'");
    }
    ~PainelTransmissao() override { foundation::ui::SetProcessPendingEvents({}); }

    monitor::qt::TPainelNotas& Painel() { return *dynamic_cast<monitor::qt::TPainelNotas*>(janela_.Corpo()); }
    // The rows as "number: status text".
    std::vector<std::string> Linhas() {
        std::vector<std::string> linhas;
        for (int i = 0; i < Painel().Lista().Quantidade(); ++i)
            linhas.push_back(Painel().Lista().Nota(i).NumeroNF() + ": " + Painel().Lista().Nota(i).Status());
        return linhas;
    }
    // Marks every row and clicks Transmit; `modal` sees the alerts list,
    // which the end of the run shows modally, before it is closed.
    void Transmitir(const std::function<void(QWidget&)>& modal) {
        Painel().ckMarcarTodas->click();
        ASSERT_TRUE(Painel().btTransmissao->isEnabled());
        bool visto = false;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            QWidget* dialogo = QApplication::activeModalWidget();
            if (!dialogo || visto) return;
            visto = true;
            modal(*dialogo);
            dialogo->close();
        });
        vigia.start(10);
        Painel().btTransmissao->click();
        EXPECT_TRUE(visto) << "the alerts list was shown";
    }

    monitor::TFTarvimel janela_;
};

TEST_F(PainelTransmissao, AClickOnTransmitRunsOverTheMarkedRowsAndTheListShowsTheOutcome) {
    using monitor::qt::TPainelNotas;
    janela_.CarregarNotas();
    ASSERT_EQ(Linhas(), (std::vector<std::string>{"124: Aguardando transmissão", "123: Aguardando transmissão"}));

    // While the engine waits for SEFAZ: both rows read "Transmitindo" and
    // the controls are off.
    std::vector<std::string> durante;
    bool controlesDesligados = true;
    foundation::ui::SetProcessPendingEvents([&] {
        if (!durante.empty()) return;
        durante = Linhas();
        TPainelNotas& p = Painel();
        for (QWidget* w : std::initializer_list<QWidget*>{p.btTransmissao, p.btRegerar, p.BtConfig, p.BtAtualizar,
                                                          p.ckMarcarTodas})
            controlesDesligados = controlesDesligados && !w->isEnabled();
        controlesDesligados = controlesDesligados && p.LbProxAtu->isHidden();
    });

    // First click: SEFAZ rejects note 123, note 124 cannot go out.
    loja_.assinador_.SetScenario("* envia rejeita 225 Rejeicao: Falha no Schema XML\n");
    std::vector<std::string> alertas;
    Transmitir([&](QWidget& dialogo) {
        auto* grade = dialogo.findChild<QTableWidget*>();
        ASSERT_NE(grade, nullptr);
        for (int i = 0; i < grade->rowCount(); ++i)
            alertas.push_back(grade->item(i, 0)->text().toStdString() + ": " + grade->item(i, 2)->text().toStdString());
        QDir().mkpath(kPasta);
        dialogo.grab().save(kPasta + "/alertas_apos_transmitir.png");
    });
    EXPECT_EQ(durante, (std::vector<std::string>{"124: Transmitindo", "123: Transmitindo"}));
    EXPECT_TRUE(controlesDesligados);
    ASSERT_EQ(alertas.size(), 1u);
    EXPECT_EQ(alertas[0], "124: NFC-e 124 série 01 não transmitida: sem XML assinado ou de lote.");
    auto* bandeja = monitor::qt::AlertaBandejaAtual();
    ASSERT_NE(bandeja, nullptr) << "a transmission failed: the tray notification is up";
    EXPECT_EQ(bandeja->LbMensagem->text().toStdString(), monitor::kFalhaTransmissaoBandeja);
    // The list was reloaded: both notes wait again, 123 with SEFAZ's answer.
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"124: Aguardando transmissão", "123: Aguardando transmissão"}));
    EXPECT_NE(Painel().Lista().Nota(1).UltimoRetorno().find("Falha no Schema XML"), std::string::npos);
    // The buttons follow the marks the reload cleared.
    EXPECT_FALSE(Painel().btTransmissao->isEnabled());
    EXPECT_FALSE(Painel().btRegerar->isEnabled());
    EXPECT_TRUE(Painel().BtConfig->isEnabled());
    EXPECT_TRUE(Painel().BtAtualizar->isEnabled());
    EXPECT_TRUE(Painel().ckMarcarTodas->isEnabled());
    EXPECT_FALSE(Painel().LbProxAtu->isHidden());
    janela_.RestaurarClick();
    QApplication::processEvents();
    janela_.grab().save(kPasta + "/janela_apos_transmitir.png");
    bandeja->Fechar();

    // Second click: SEFAZ authorises 123, which leaves the list.
    loja_.assinador_.SetScenario("");
    alertas.clear();
    Transmitir([&](QWidget& dialogo) {
        auto* grade = dialogo.findChild<QTableWidget*>();
        ASSERT_NE(grade, nullptr);
        alertas.push_back(grade->item(0, 0)->text().toStdString());
    });
    EXPECT_EQ(alertas, std::vector<std::string>{"124"});
    EXPECT_EQ(loja_.Coluna("STATUS"), "A");
    EXPECT_EQ(Linhas(), std::vector<std::string>{"124: Aguardando transmissão"});
    EXPECT_EQ(dispositivo_, (std::vector<std::string>{"danfe 123", "email 123 com xml"}));
}

// Whether the note's signed XML is stored is read when the run consults
// the note, not taken from the list: the XML may have been stored or
// cleared since the list was loaded. The flag decides what the engine
// records with an authorisation: "S" the stored XML, "N" the generation's
// copy on disk (PARANFE's XML folder, NFE_ASSINADA/), here told apart by
// the order of its attributes.
TEST_F(PainelTransmissao, TheRunTakesTheSignedXmlAsStoredWhenItConsultsNotAsListed) {
    const std::string assinado = loja_.Coluna("NFCEASSINADAXML");
    // The generation writes the key first among infNFe's attributes, which
    // is how the engine knows the copy on disk for this note's.
    const std::string abertura = "<infNFe versao=\"4.00\" Id=\"NFe" + kChave + "\">";
    ASSERT_NE(assinado.find(abertura), std::string::npos);
    std::string doDisco = assinado;
    doDisco.replace(doDisco.find(abertura), abertura.size(), "<infNFe Id=\"NFe" + kChave + "\" versao=\"4.00\">");
    testsupport::TempDir pastaNFe;
    loja_.Executar("UPDATE PARANFE SET DIRETORIOXML = '" + pastaNFe.path().string() + "' WHERE CODEMPRESA = '01'");
    foundation::TParametrosBO::DestroyInstancia();  // read again with the folder
    loja_.Executar("DELETE FROM COMPLNFCE WHERE NUMNFCE = '124'");
    loja_.assinador_.SetScenario("* consultanota autoriza 100\n");

    struct {
        const char* caso;
        std::string naLista;  // NFCEASSINADAXML when the list is loaded
        std::string naRun;    // ... when the run consults the note
        std::string gravado;  // ... once the note is authorised
    } casos[] = {
        {"stored after the reload", "", assinado, assinado},
        {"cleared (to blanks) after the reload", assinado, "   ", doDisco},
    };
    auto gravarXml = [&](const std::string& xml) {
        foundation::SqlQuery q(loja_.conexao_, "UPDATE COMPLNFCE SET NFCEASSINADAXML = :X WHERE NUMNFCE = '123'");
        if (xml.empty()) q.ParamByName("X").Clear();
        else q.ParamByName("X").SetBlobText(xml);
        q.ExecSQL();
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        loja_.Executar("UPDATE COMPLNFCE SET STATUS = 'T', PROTNFEASSINADAXML = NULL, PROTOCOLO = NULL "
                       "WHERE NUMNFCE = '123'");
        gravarXml(c.naLista);
        janela_.CarregarNotas();
        ASSERT_EQ(Linhas(), std::vector<std::string>{"123: Aguardando transmissão"});
        const foundation::TIdentidadeNota nota = Painel().Lista().Nota(0).Nota();
        std::filesystem::create_directories(pastaNFe.path() / "NFE_ASSINADA");
        WriteFile(emission::ArquivoNFeAssinada((pastaNFe.path() / "NFE_ASSINADA").string(),
                                               foundation::TIdentidadeNota("01", nota.Numero(), nota.Serie())),
                  doDisco);
        gravarXml(c.naRun);

        // No alert is expected; one that comes is closed so the run ends.
        std::vector<std::string> modais;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (QWidget* dialogo = QApplication::activeModalWidget()) {
                modais.push_back(dialogo->windowTitle().toStdString());
                dialogo->close();
            }
        });
        vigia.start(10);
        Painel().ckMarcarTodas->click();
        ASSERT_TRUE(Painel().btTransmissao->isEnabled());
        Painel().btTransmissao->click();
        vigia.stop();
        EXPECT_TRUE(modais.empty());
        EXPECT_EQ(loja_.Coluna("STATUS"), "A");
        EXPECT_EQ(loja_.Coluna("NFCEASSINADAXML"), c.gravado);
        EXPECT_EQ(loja_.Vezes("envia"), 0) << "authorised at the consultation, never sent";
    }
}

TEST_F(PainelTransmissao, RegenerateThenTransmitSendsTheRegeneratedNote) {
    // SEFAZ rejected note 123 earlier: the user marks it, regenerates it,
    // and presses "Transmitir" as the success message says.
    loja_.Executar("UPDATE COMPLNFCE SET STATUS = 'R' WHERE NUMNFCE = '123'");
    // The generation leaves the note's signed XML as it was (the run's
    // transmission is what this test is about).
    std::vector<std::string> regeneradas;
    monitor::qt::DefinirGeradorRegeneracao([&](foundation::SqlConnection&, const std::string& numero,
                                               const std::string&, emission::TConfigECF&, std::vector<std::string>&,
                                               std::vector<std::string>&, std::vector<std::string>&, bool, bool,
                                               std::string&) { regeneradas.push_back(numero); });
    janela_.CarregarNotas();
    ASSERT_EQ(Linhas().size(), 2u);
    ASSERT_EQ(Painel().Lista().Nota(1).NumeroNF(), "123");
    EXPECT_NE(Linhas()[1], "123: Aguardando transmissão");
    Painel().GridNotas->setCurrentIndex(Painel().Modelo().index(1, 1));
    Painel().GridNotasDblClick();
    ASSERT_TRUE(Painel().btRegerar->isEnabled());
    Painel().btRegerar->click();
    ASSERT_FALSE(ui_->Chamadas().empty());
    EXPECT_EQ(ui_->Chamadas().back().texto, monitor::kXmlsGeradosComSucesso);
    EXPECT_EQ(regeneradas, std::vector<std::string>{"123"});
    EXPECT_EQ(loja_.Coluna("STATUS"), "T");
    // The list shows the note waiting, still marked.
    EXPECT_EQ(Linhas()[1], "123: Aguardando transmissão");
    EXPECT_TRUE(Painel().Lista().Nota(1).Marcada());
    EXPECT_FALSE(Painel().Lista().Nota(0).Marcada());
    ASSERT_TRUE(Painel().btTransmissao->isEnabled());
    const int envios = loja_.Vezes("envia");
    Painel().btTransmissao->click();
    EXPECT_EQ(loja_.Vezes("envia"), envios + 1);
    EXPECT_EQ(loja_.Coluna("STATUS"), "A");
    monitor::qt::DefinirGeradorRegeneracao({});
}

TEST_F(PainelTransmissao, ARegenerationRefusedForAMissingSettingsRowSaysSo) {
    monitor::ParamMonitor().Filial = "09";  // a branch without its row
    monitor::CarregarConfigNFCe();
    ASSERT_FALSE(monitor::ConfigNFCeCarregada());
    ui_->Limpar();
    monitor::qt::btRegerarClick(Painel(), janela_);
    ASSERT_EQ(ui_->Chamadas().size(), 1u);
    EXPECT_EQ(ui_->Chamadas()[0].texto, monitor::MensagemSemParaNFCe("09"));
}

}  // namespace
