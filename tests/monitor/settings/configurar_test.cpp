// ctest-label: monitor-settings
// ctest-needs: firebird
#include "monitor/configurar/qt/fconfigurar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <atomic>
#include <chrono>

#include "foundation/logging/logs.h"
#include "foundation/mail/config_email.h"
#include "foundation/mail/enviar_email_nfce.h"
#include "foundation/mail/smtp.h"
#include "foundation/ui/pending_events.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/util/modulo.h"
#include "monitor/configurar/validacoes_configurar.h"
#include "monitor/window/banco_lista.h"
#include "support/signer_standin.h"
#include "support/smtp_test_server.h"
#include "support/ambiente_qt.h"
#include "support/temp_dir.h"

using namespace monitor;
using foundation::ui::RecordingUserInterface;

namespace {

// The widgets in these tests need a running QApplication, which the environment provides before
// the first test; gtest owns and deletes it.
const auto* const kAmbiente = testing::AddGlobalTestEnvironment(new testsupport::AmbienteQt);

// The same pair is given to the test mail server and to the saved mail settings, so the login
// succeeds.
const char* kUsuario = "monitor@loja.com.br";
const char* kSenha = "senha-do-monitor";

// The current folder moved to a fresh one for the object's life.
class PastaAtual {
public:
    // Members are built before this body runs, so antes_ already holds the old folder when the
    // current one changes.
    PastaAtual() : antes_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
    // Going back happens before dir_ is destroyed, so the process is not left standing in a folder
    // that is being removed.
    ~PastaAtual() { std::filesystem::current_path(antes_); }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    testsupport::TempDir dir_;
    std::filesystem::path antes_;
};

// Runs the field checks without a dialog. They take the text by reference because they may rewrite
// it, for instance by padding to two digits, so the text is compared along with the verdict.
TEST(ValidacoesConfigurar, EachCheckWithItsMessageAndPadding) {
    using C = CampoConfiguracao;
    struct Caso {
        const char* nome;
        // One signature for the three kinds of check in the table; the lambdas supply the extra
        // arguments.
        std::function<std::optional<RecusaConfiguracao>(std::string&)> checar;
        std::string entrada;
        std::string texto;         // the field afterwards
        const char* mensagem;      // nullptr: passes
        C campo;
    };
    // "05" is known but "5" is not, so the first case passes just when the padding comes before
    // the lookup.
    const auto existe = [](const std::string& c) { return c == "05" || c == "123"; };
    // The edges pin the ranges: 30 and 99 pass as intervals while 29 and 100 are refused, and 1
    // and 23 pass as hours while 0 and 24 are refused. Three-digit entries show that nothing is
    // cut to two digits: 120 cut to 12, or 112 cut to 11, would give a different text or verdict.
    // With Enter an empty branch becomes "00" and passes, since no lookup is given; with OK a
    // blank one is refused as it stands.
    Caso casos[] = {
        {"filial 5", [&](std::string& t) { return ValidarFilial(t, true, existe); }, "5", "05", nullptr, C::Filial},
        {"filial vazia com OK", [&](std::string& t) { return ValidarFilial(t, true, existe); }, " ", " ", kFilialNaoInformada, C::Filial},
        {"filial vazia com Enter", [&](std::string& t) { return ValidarFilial(t, false); }, "", "00", nullptr, C::Filial},
        {"filial 123 existe", [&](std::string& t) { return ValidarFilial(t, true, existe); }, "123", "123", nullptr, C::Filial},
        {"filial 023 nao existe", [&](std::string& t) { return ValidarFilial(t, true, existe); }, "023", "023", kFilialNaoConfigurada, C::Filial},
        {"filial 07 nao existe", [&](std::string& t) { return ValidarFilial(t, true, existe); }, "07", "07", kFilialNaoConfigurada, C::Filial},
        {"intervalo vazio", [](std::string& t) { return ValidarIntervalo(t); }, "", "", kIntervaloNaoInformado, C::Intervalo},
        {"intervalo 30", [](std::string& t) { return ValidarIntervalo(t); }, "30", "30", nullptr, C::Intervalo},
        {"intervalo 99", [](std::string& t) { return ValidarIntervalo(t); }, " 99 ", "99", nullptr, C::Intervalo},
        {"intervalo 29", [](std::string& t) { return ValidarIntervalo(t); }, "29", "29", kIntervaloForaDaFaixa, C::Intervalo},
        {"intervalo 5", [](std::string& t) { return ValidarIntervalo(t); }, "5", "05", kIntervaloForaDaFaixa, C::Intervalo},
        {"intervalo 120", [](std::string& t) { return ValidarIntervalo(t); }, "120", "120", kIntervaloForaDaFaixa, C::Intervalo},
        {"intervalo 130", [](std::string& t) { return ValidarIntervalo(t); }, "130", "130", kIntervaloForaDaFaixa, C::Intervalo},
        {"intervalo 100", [](std::string& t) { return ValidarIntervalo(t); }, "100", "100", kIntervaloForaDaFaixa, C::Intervalo},
        {"intervalo abc", [](std::string& t) { return ValidarIntervalo(t); }, "ab", "ab", kIntervaloForaDaFaixa, C::Intervalo},
        {"intervalo -5", [](std::string& t) { return ValidarIntervalo(t); }, "-5", "-5", kIntervaloForaDaFaixa, C::Intervalo},
        {"tempo vazio", [](std::string& t) { return ValidarTempoAposEmissao(t, true); }, "", "", kTempoNaoInformado, C::TempoAposEmissao},
        {"tempo 1", [](std::string& t) { return ValidarTempoAposEmissao(t, true); }, "1", "01", nullptr, C::TempoAposEmissao},
        {"tempo 23", [](std::string& t) { return ValidarTempoAposEmissao(t, true); }, "23", "23", nullptr, C::TempoAposEmissao},
        {"tempo 24", [](std::string& t) { return ValidarTempoAposEmissao(t, true); }, "24", "24", kTempoForaDaFaixa, C::TempoAposEmissao},
        {"tempo 112", [](std::string& t) { return ValidarTempoAposEmissao(t, true); }, "112", "112", kTempoForaDaFaixa, C::TempoAposEmissao},
        {"tempo x", [](std::string& t) { return ValidarTempoAposEmissao(t, true); }, "x", "x", kTempoForaDaFaixa, C::TempoAposEmissao},
        {"tempo 0", [](std::string& t) { return ValidarTempoAposEmissao(t, true); }, "0", "00", kTempoForaDaFaixa, C::TempoAposEmissao},
        {"tempo sem alertas", [](std::string& t) { return ValidarTempoAposEmissao(t, false); }, "50", "50", nullptr, C::TempoAposEmissao},
    };
    for (auto& c : casos) {
        // The check works on a copy, so the table keeps the original entry.
        std::string texto = c.entrada;
        const auto r = c.checar(texto);
        // Compared before the verdict because a refused entry may be padded too: interval "5"
        // becomes "05" and is then refused.
        EXPECT_EQ(texto, c.texto) << c.nome;
        if (!c.mensagem) {
            EXPECT_FALSE(r.has_value()) << c.nome;
            // A passing case has no refusal to look into, so the comparisons below would
            // dereference an empty optional.
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.nome;
        EXPECT_EQ(r->mensagem, c.mensagem) << c.nome;
        EXPECT_EQ(r->campo, c.campo) << c.nome;
        // These fields sit on the general page, so a refusal must not send the user to the
        // certificate page.
        EXPECT_FALSE(r->paginaCertificado) << c.nome;
    }
    EXPECT_EQ(ValidarEmail("", true)->mensagem, kEmailNaoInformado);
    // The same empty address passes once alerts are off.
    EXPECT_FALSE(ValidarEmail("", false));
    EXPECT_FALSE(ValidarEmail("a@b.com", true));
    // This refusal points at the combo rather than the edit field.
    EXPECT_EQ(ValidarFilialConfigurada(false)->campo, CampoConfiguracao::MostraFilial);
    // Blanks and line breaks alone count as no certificate.
    const auto certificado = ValidarCertificado("  \r\n ");
    ASSERT_TRUE(certificado);
    EXPECT_EQ(certificado->mensagem, kCertificadoNaoInformado);
    EXPECT_TRUE(certificado->paginaCertificado);
    EXPECT_EQ(certificado->campo, CampoConfiguracao::ObterCertificado);
}

// Opens the dialog on its own, with the main window's part played by callbacks that record what
// they are asked. Messages go to a recording interface and e-mails to a local server, so a test
// can tell exactly how far an OK or a cancel went.
class DialogoConfigurar : public ::testing::Test {
protected:
    DialogoConfigurar() : smtp_(kUsuario, kSenha) {
        foundation::ResetLogsForTests();
        foundation::DefinirCodigoModulo("KDX");
        foundation::mail::OpcoesSmtp opcoes;
        opcoes.tempo_limite_ms = 10000;
        // The test server's certificate is named as the authority file, so the TLS connection to
        // it can be verified.
        opcoes.arquivo_ca = smtp_.certificate().string();
        foundation::mail::DefinirOpcoesSmtp(opcoes);
        // The starting values pass every check OK makes, so a test has to spoil one field to see a
        // refusal.
        dados_.Filial = "07";
        dados_.Intervalo = 30;
        dados_.TempoAposEmissao = 12;
        dados_.EmailAlerta = "contador@escritorio.com.br";
        dados_.Certificado = "nomeCertificado=EMPRESA\r\nprazoCertificado=10/12/2027 10:00:00";
    }
    // The mail options, module code and logs are process-wide; they are put back so that no other
    // test inherits them.
    ~DialogoConfigurar() override {
        foundation::mail::DefinirOpcoesSmtp({});
        foundation::DefinirCodigoModulo("");
        foundation::ResetLogsForTests();
    }
    // Kept out of the constructor because one test needs OK to find no mail settings at all.
    void GravarConfigMail() {
        foundation::mail::GravarConfigEmail({"Loja do Centro", kUsuario, "127.0.0.1", std::to_string(smtp_.port()), true,
                                             true, foundation::mail::kEnvioSmtp, kUsuario, kSenha});
    }
    // The callbacks hold this fixture's pointer, so the dialog must not outlive the test. Values
    // are taken from dados_ at the moment of the call, and changes to it must come before.
    std::unique_ptr<qt::TFConfigurar> Dialogo() {
        qt::AmbienteConfigurar a;
        a.filiais = [this] { return ListarFiliais(banco_.conexao()); };
        // A save is recorded even when salvar_ makes it fail, so salvos_ counts attempts rather
        // than successes.
        a.salvar = [this](const TDadosConfiguracao& d) {
            salvos_.push_back(d);
            return salvar_;
        };
        // No such file is created here; its absence is what makes a cancel count as the first
        // start.
        a.arquivoConfiguracao = [this] { return pasta_.path() / "tarvimel.ini"; };
        // Counts the request instead of ending the test program.
        a.encerrar = [this] { ++encerramentos_; };
        return std::make_unique<qt::TFConfigurar>(dados_, a);
    }
    std::vector<std::string> Avisos() const {
        std::vector<std::string> t;
        // Questions are recorded under another type, Mensagem, and are left out of this list.
        for (const auto& c : ui_->Chamadas())
            if (c.tipo == RecordingUserInterface::Tipo::MensagemPadrao) t.push_back(c.texto);
        return t;
    }

    testsupport::ProgramFolderGuard pasta_;
    testsupport::SmtpTestServer smtp_;
    foundation::ui::ScopedRecordingUserInterface ui_;
    listatest::BancoLista banco_;
    TDadosConfiguracao dados_;
    std::vector<TDadosConfiguracao> salvos_;
    // The answer of the save callback; false plays a save that failed.
    bool salvar_ = true;
    int encerramentos_ = 0;
};

// Covers the dialog as it opens, the link between the branch field and the combo in both
// directions, and a picture of each page.
TEST_F(DialogoConfigurar, FieldsPagesAndTheBranchCombo) {
    banco_.Executar("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('02', 'LOJA DO BAIRRO')");
    auto d = Dialogo();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Configurações"));
    EXPECT_EQ(d->size(), QSize(447, 257));
    EXPECT_EQ(d->pgcConfig->tabText(0), QStringLiteral("Configurações Gerais"));
    EXPECT_EQ(d->pgcConfig->tabText(1), QStringLiteral("Certificado Digital"));
    EXPECT_EQ(d->edtFilial->text(), QStringLiteral("07"));
    EXPECT_EQ(d->edtIntervalo->text(), QStringLiteral("30"));
    EXPECT_EQ(d->edtTempoAposEmisConting->text(), QStringLiteral("12"));
    EXPECT_TRUE(d->ckbGerarAlertas->isChecked());
    EXPECT_FALSE(d->ckbGerarAlertas->isEnabled());
    EXPECT_TRUE(d->mmCertificado->isReadOnly());
    // Branch 02 was added above and 07 is already in the database; 02 is listed first, but the
    // current entry is the configured 07.
    ASSERT_EQ(d->MostraFilial->count(), 2);
    EXPECT_EQ(d->MostraFilial->itemData(0).toString(), QStringLiteral("02"));
    EXPECT_EQ(d->MostraFilial->currentData().toString(), QStringLiteral("07"));

    // Setting the text from code is followed by a direct call of the handler, as after typing.
    d->edtFilial->setText("02");
    d->edtFilialChange();
    EXPECT_EQ(d->MostraFilial->currentText(), QStringLiteral("02 - LOJA DO BAIRRO"));
    // Index 1 is branch 07, so the click has to bring the edit field back from "02" to "07".
    d->MostraFilial->setCurrentIndex(1);
    d->MostraFilialClick();
    EXPECT_EQ(d->edtFilial->text(), QStringLiteral("07"));

    d->show();
    d->pgcConfig->setCurrentIndex(1);
    // Lets the page change be laid out and painted before the picture is taken.
    QApplication::processEvents();
    const QString pasta = QStringLiteral(NFCE_BINARY_DIR "/tests/monitor-settings");
    // Saving an image does not create missing folders.
    QDir().mkpath(pasta);
    EXPECT_TRUE(d->grab().save(pasta + "/configurar_certificado.png"));
    d->pgcConfig->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().save(pasta + "/configurar_gerais.png"));
}

// Spoils one field at a time and expects a single message, the right page and the focus on the
// field to correct.
TEST_F(DialogoConfigurar, OkChecksInOrderWithMessagePageAndFocus) {
    // With mail settings in place, an entry that slipped past its check would go on to send an
    // e-mail and save, which the checks after the loop would notice.
    GravarConfigMail();
    struct {
        const char* nome;
        std::function<void(qt::TFConfigurar&)> preparar;
        const char* mensagem;
        const char* foco;
        int pagina;
    } casos[] = {
        {"filial vazia", [](qt::TFConfigurar& d) { d.edtFilial->clear(); }, kFilialNaoInformada, "edtFilial", 0},
        {"filial 123", [](qt::TFConfigurar& d) { d.edtFilial->setText("123"); }, kFilialNaoConfigurada, "edtFilial", 0},
        {"intervalo 130", [](qt::TFConfigurar& d) { d.edtIntervalo->setText("130"); }, kIntervaloForaDaFaixa, "edtIntervalo", 0},
        {"intervalo vazio", [](qt::TFConfigurar& d) { d.edtIntervalo->clear(); }, kIntervaloNaoInformado, "edtIntervalo", 0},
        {"tempo 24", [](qt::TFConfigurar& d) { d.edtTempoAposEmisConting->setText("24"); }, kTempoForaDaFaixa, "edtTempoAposEmisConting", 0},
        {"tempo abc", [](qt::TFConfigurar& d) { d.edtTempoAposEmisConting->setText("ab"); }, kTempoForaDaFaixa, "edtTempoAposEmisConting", 0},
        {"email vazio", [](qt::TFConfigurar& d) { d.edtEmail->clear(); }, kEmailNaoInformado, "edtEmail", 0},
        {"sem certificado", [](qt::TFConfigurar& d) { d.DefinirCertificado(""); }, kCertificadoNaoInformado, "btnObterCert", 1},
    };
    for (const auto& c : casos) {
        // The recorder is shared by the cases; without clearing, the messages of earlier ones
        // would be counted again.
        ui_->Limpar();
        auto d = Dialogo();
        d->show();
        // Focus is tied to the active window, so the dialog is made active before the field
        // changes.
        QApplication::setActiveWindow(d.get());
        c.preparar(*d);
        d->BtOKClick();
        // The exact list also shows that checking stops at the refusal, with no second message.
        EXPECT_EQ(Avisos(), std::vector<std::string>{c.mensagem}) << c.nome;
        EXPECT_EQ(d->pgcConfig->currentIndex(), c.pagina) << c.nome;
        // Asserted first because the next check dereferences the pointer.
        ASSERT_NE(d->focusWidget(), nullptr) << c.nome;
        EXPECT_EQ(d->focusWidget()->objectName().toStdString(), c.foco) << c.nome;
        EXPECT_TRUE(d->isVisible()) << c.nome;
    }
    EXPECT_TRUE(salvos_.empty());
    // A short wait is allowed, so that an e-mail still on its way would be seen.
    EXPECT_TRUE(smtp_.Messages(0, std::chrono::milliseconds(200)).empty());
}

// The path where nothing is refused: the test e-mail arrives, the values are handed to the save
// callback once, and the dialog closes as accepted.
TEST_F(DialogoConfigurar, OkSendsTheTestMailThenSaves) {
    GravarConfigMail();
    auto d = Dialogo();
    d->show();
    d->edtIntervalo->setText("45");
    d->edtTempoAposEmisConting->setText("5");
    d->BtOKClick();
    EXPECT_TRUE(Avisos().empty());
    const auto mensagens = smtp_.Messages(1);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0]["rcpt_tos"], nlohmann::json::array({"contador@escritorio.com.br"}));
    EXPECT_EQ(mensagens[0]["subject"], kAssuntoEmailTeste);
    // The line break at the end is added by the sending; the constant has none.
    EXPECT_EQ(mensagens[0]["body"], std::string(kCorpoEmailTeste) + "\r\n");
    ASSERT_EQ(salvos_.size(), 1u);
    EXPECT_EQ(salvos_[0].Filial, "07");
    EXPECT_EQ(salvos_[0].Intervalo, 45);
    EXPECT_EQ(salvos_[0].TempoAposEmissao, 5);
    EXPECT_TRUE(salvos_[0].GerarAlertas);
    EXPECT_EQ(salvos_[0].EmailAlerta, "contador@escritorio.com.br");
    // The certificate field was not edited, so its text must come back with the same line breaks
    // it went in with.
    EXPECT_EQ(salvos_[0].Certificado, dados_.Certificado);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->isVisible());
    // The check padded "5" to "05" in the field, while the saved value is the number 5.
    EXPECT_EQ(d->edtTempoAposEmisConting->text(), QStringLiteral("05"));
}

// Takes one dialog through three stops in turn: no mail settings, a refused address, and a failed
// save. It must stay usable after each, since the next OK is pressed on the same object.
TEST_F(DialogoConfigurar, NothingIsSavedWithoutMailSettingsOrWhenTheTestMailFails) {
    auto d = Dialogo();
    d->show();
    d->BtOKClick();
    EXPECT_EQ(Avisos(), std::vector<std::string>{kConfigMailAusente});
    EXPECT_TRUE(salvos_.empty());

    // Written after the dialog was built, so the settings have to be read at the moment of OK.
    GravarConfigMail();
    ui_->Limpar();
    // The line break would start a second header in the message, so the address must be refused
    // and reported as a failed sending.
    d->edtEmail->setText("contador@escritorio.com.br\nBcc: outro@exemplo.com");
    d->BtOKClick();
    ASSERT_EQ(Avisos().size(), 1u);
    // Finding the text at position 0 means "starts with"; what follows the fixed sentence is left
    // open.
    EXPECT_EQ(Avisos()[0].rfind("Não foi possível enviar o e-mail ao destinatário.", 0), 0u) << Avisos()[0];
    EXPECT_TRUE(salvos_.empty());
    EXPECT_TRUE(d->isVisible());

    ui_->Limpar();
    d->edtEmail->setText("contador@escritorio.com.br");
    // From here on the callback answers false. The one entry in salvos_ shows that the e-mail
    // succeeded and the save was tried.
    salvar_ = false;
    d->BtOKClick();
    EXPECT_EQ(salvos_.size(), 1u);
    EXPECT_TRUE(d->isVisible()) << "a failed save keeps the dialog open";
}

// With a mail server that never answers, OK shows that the test e-mail is
// being sent and leaves only "Cancelar" live; "Cancelar" (or closing the
// dialog) stops the e-mail at once: no error, nothing saved, the dialog
// open and usable as before.
TEST_F(DialogoConfigurar, TheTestMailShowsItsWaitAndCancelStopsIt) {
    testsupport::SilentServer silencioso;
    foundation::mail::GravarConfigEmail({"Loja do Centro", kUsuario, "127.0.0.1", std::to_string(silencioso.port()),
                                         false, false, foundation::mail::kEnvioSmtp, "", ""});
    foundation::mail::OpcoesSmtp opcoes;
    // A limit of 60 seconds against the 20 allowed below keeps the two apart: an end by timeout
    // cannot pass for an end by cancel.
    opcoes.tempo_limite_ms = 60000;
    foundation::mail::DefinirOpcoesSmtp(opcoes);
    auto d = Dialogo();
    d->show();
    // Both ways of cancelling run on the same dialog, so the second round also proves that the
    // first left it working.
    for (const bool pelaJanela : {false, true}) {
        SCOPED_TRACE(pelaJanela ? "closing the dialog" : "Cancelar");
        // The server's count covers both rounds, so a new connection is recognised by a change
        // from this value.
        const int conexoes = silencioso.connections();
        // The starting values are the opposite of those expected, so the checks fail if the hook
        // below never gets to look.
        bool aviso = false, okLigado = true, camposLigados = true, cancelarLigado = false, parado = false;
        // Called while the sending waits for the server. It runs inside BtOKClick, which is the
        // one moment when the disabled buttons and the notice can be observed.
        foundation::ui::SetProcessPendingEvents([&] {
            QCoreApplication::processEvents();
            // Before the connection there is no wait worth looking at, and after the cancel the
            // hook may be called again; acting twice would reject a dialog that has already gone
            // back to normal.
            if (parado || silencioso.connections() == conexoes) return;
            const auto* rotulo = d->findChild<QLabel*>("lblEnviando");
            aviso = rotulo != nullptr && rotulo->isVisible() &&
                    rotulo->text() == QString::fromUtf8(foundation::mail::kAguardeEnviando);
            okLigado = d->BtOK->isEnabled();
            camposLigados = d->edtEmail->isEnabled();
            cancelarLigado = d->BtCancelar->isEnabled();
            // Set before the cancel, because cancelling may handle events and come back into this
            // hook.
            parado = true;
            if (pelaJanela)
                d->reject();
            else
                d->BtCancelar->click();
        });
        const auto inicio = std::chrono::steady_clock::now();
        d->BtOKClick();
        const auto duracao = std::chrono::steady_clock::now() - inicio;
        // The hook refers to locals of this round, so it has to be removed before they go out of
        // scope.
        foundation::ui::SetProcessPendingEvents({});
        EXPECT_TRUE(parado) << "the test e-mail never reached the server";
        EXPECT_LT(duracao, std::chrono::seconds(20)) << "\"Cancelar\" did not stop the test e-mail";
        EXPECT_TRUE(aviso) << "nothing showed that the test e-mail was being sent";
        EXPECT_FALSE(okLigado);
        EXPECT_FALSE(camposLigados);
        EXPECT_TRUE(cancelarLigado);
        // gtest evaluates the streamed part when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(Avisos().empty()) << Avisos().front();
        EXPECT_TRUE(salvos_.empty());
        // Cancelling during the wait stops the e-mail and nothing else: the question about ending
        // the program must not be reached.
        EXPECT_EQ(encerramentos_, 0);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->BtOK->isEnabled());
        EXPECT_TRUE(d->edtEmail->isEnabled());
        EXPECT_TRUE(d->btEnvioEmail->isVisible());
    }
}

// Enter in a field runs that field's check and moves on if it passes; leaving it in another way
// checks nothing.
TEST_F(DialogoConfigurar, EnterMovesOnAndRunsTheExitCheck) {
    auto d = Dialogo();
    d->show();
    QApplication::setActiveWindow(d.get());
    d->edtIntervalo->setFocus();
    d->edtIntervalo->setText("120");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key is sent straight to the field, so the outcome does not depend on which window the
    // desktop made active.
    QApplication::sendEvent(d->edtIntervalo, &enter);
    EXPECT_EQ(Avisos(), std::vector<std::string>{kIntervaloForaDaFaixa});
    // After a refusal the focus stays on the field that has to be corrected.
    EXPECT_EQ(d->focusWidget(), d->edtIntervalo);

    ui_->Limpar();
    d->edtFilial->setFocus();
    d->edtFilial->setText("5");
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(d->edtFilial, &tab);
    // The focus is also moved by hand, so the field is surely left whatever the Tab event did.
    d->edtIntervalo->setFocus();
    EXPECT_EQ(d->edtFilial->text(), QStringLiteral("5")) << "leaving without Enter checks nothing";
    d->edtFilial->setFocus();
    QApplication::sendEvent(d->edtFilial, &enter);
    // Branch 05 is not in the list, yet no message follows: Enter pads the code, and its existence
    // is left for OK to check.
    EXPECT_EQ(d->edtFilial->text(), QStringLiteral("05"));
    EXPECT_TRUE(Avisos().empty());
}

// Whether a cancel asks depends on the settings file: without one it asks and may end the program,
// with one it simply closes.
TEST_F(DialogoConfigurar, CancelAtTheFirstStartAsksAndEndsTheProgram) {
    auto d = Dialogo();
    d->show();
    // The answer has to be queued before the click, because the question is put and answered
    // within the call.
    ui_->Responder(foundation::ui::mrNao);
    d->BtCancelarClick();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(encerramentos_, 0);
    ui_->Responder(foundation::ui::mrSim);
    d->BtCancelarClick();
    EXPECT_EQ(encerramentos_, 1);
    // Two cancels, two questions: the "no" did not silence the second one.
    EXPECT_EQ(ui_->Textos(RecordingUserInterface::Tipo::Mensagem),
              (std::vector<std::string>{kPerguntaCancelar, kPerguntaCancelar}));

    // Configured: the settings file of the program folder is the one looked
    // at, whatever the current folder holds.
    PastaAtual outra;
    // Written in the program folder while the current folder is an empty one, so a lookup relative
    // to the current folder would find nothing and ask again.
    testsupport::WriteFile(pasta_.path() / "tarvimel.ini", "[CONFIG]\r\nFILIAL=07\r\n");
    ui_->Limpar();
    auto configurado = Dialogo();
    configurado->show();
    configurado->BtCancelarClick();
    EXPECT_FALSE(configurado->isVisible());
    EXPECT_TRUE(ui_->Chamadas().empty());
    // Still the one request from the first dialog.
    EXPECT_EQ(encerramentos_, 1);
}

// The button runs the signer, reads the file it leaves in the current folder, and shows the
// certificate from it.
TEST_F(DialogoConfigurar, CertificateFromTheSignerConfigVerb) {
    // A fresh current folder keeps the signer's file away from the program folder, so the two
    // places cannot be confused.
    PastaAtual atual;
    testsupport::SignerStandIn assinador(pasta_.path());
    auto d = Dialogo();
    d->btnObterCertClick();
    const std::string certificado = d->Certificado();
    EXPECT_EQ(certificado.rfind("nomeCertificado=EMPRESA TESTE LTDA:12345678000195", 0), 0u) << certificado;
    EXPECT_NE(certificado.find("prazoCertificado="), std::string::npos);
    // The answer file is removed once read, so an old one cannot be taken for a later answer.
    EXPECT_FALSE(std::filesystem::exists(atual.path() / "Zyn_NFe.ini"));
    ASSERT_EQ(assinador.Invocations().size(), 1u);
    // The signer gets the single argument "config" and is run once.
    EXPECT_EQ(assinador.Invocations()[0], std::vector<std::string>{"config"});
}

TEST_F(DialogoConfigurar, WithoutTheSignerOnlyTheWarning) {
    auto d = Dialogo();
    d->btnObterCertClick();
    EXPECT_EQ(Avisos(), std::vector<std::string>{kAssinadorAusente});
    EXPECT_EQ(d->Certificado(), dados_.Certificado);
}

// Waiting for the signer must not freeze the window: pending events are handled again and again
// until the wait ends, here without an answer.
TEST_F(DialogoConfigurar, ASignerThatHangsIsWaitedForWithTheEventsHandled) {
    PastaAtual atual;
    testsupport::SignerStandIn assinador(pasta_.path());
    assinador.SetScenario("* config trava 1\n");
    // The hook counts its calls; the dialog is built and clicked while it is installed, and it is
    // removed before the count is read because it refers to this local.
    std::atomic<int> eventos{0};
    foundation::ui::SetProcessPendingEvents([&] { ++eventos; });
    auto d = Dialogo();
    d->btnObterCertClick();
    foundation::ui::SetProcessPendingEvents({});
    // More than five calls show repeated handling during the wait rather than a single pass before
    // or after it.
    EXPECT_GT(eventos.load(), 5);
    EXPECT_EQ(d->Certificado(), dados_.Certificado) << "no answer: unchanged";
}

// Covers three states of the signer's file: absent, with its section, and without it.
TEST(LerCertificadoAssinador, TheNfeSectionOrTheErrorWithTheCertificateUnchanged) {
    testsupport::ProgramFolderGuard pasta;
    foundation::ui::ScopedRecordingUserInterface ui;
    PastaAtual atual;
    // An absent file gives no value and no message, as the count of one message at the end
    // confirms.
    EXPECT_FALSE(LerCertificadoAssinador().has_value());

    std::string linhas;
    // Lines such as "chave1=valor=com[colchete]1" carry a second equals sign and brackets inside
    // the value, which must be neither split nor taken for a new section. Fifty of them show that
    // the length is not cut short.
    for (int i = 1; i <= 50; ++i) linhas += "chave" + std::to_string(i) + "=valor=com[colchete]" + std::to_string(i) + "\r\n";
    testsupport::WriteFile(atual.path() / "Zyn_NFe.ini", "[Outra]\r\nx=1\r\n[Nfe]\r\n" + linhas);
    const auto lido = LerCertificadoAssinador();
    ASSERT_TRUE(lido.has_value());
    // The section comes back whole and in order, without the line of [Outra] before it. The last
    // line break, two characters, is dropped.
    EXPECT_EQ(*lido, linhas.substr(0, linhas.size() - 2));
    EXPECT_FALSE(std::filesystem::exists(atual.path() / "Zyn_NFe.ini"));

    // A line outside any section is not accepted, even though its key is a certificate's.
    testsupport::WriteFile(atual.path() / "Zyn_NFe.ini", "nomeCertificado=X\r\n");
    EXPECT_FALSE(LerCertificadoAssinador().has_value());
    const auto erros = ui->Textos(RecordingUserInterface::Tipo::MensagemPadrao);
    // One message for the three reads: it belongs to the file without its section.
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].rfind(kFalhaIniAssinador, 0), 0u);
}

}  // namespace
