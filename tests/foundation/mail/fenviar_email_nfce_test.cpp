// ctest-label: email
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QKeyEvent>

#include "foundation/mail/qt/fenviar_email_nfce.h"
#include "foundation/util/criptografia.h"
#include "mail_test_support.h"

using namespace foundation::mail;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Drives the e-mail settings dialog through its child widgets, looked up by object name, and
// checks what it shows, what it disables and what it writes to ConfigMail.ini. Qt needs a
// QApplication before a widget is built, so the fixture's constructor calls App(), which creates
// it once and returns the same object afterwards. One test prepares the file before opening the
// dialog and switches between the sending routes; the other fills in a dialog opened without such
// a file, saves, and compares the file's text.
QApplication& App() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static, not locals.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own objects do not survive static tear-down.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class SettingsDialog : public mailtest::MailTest {
protected:
    SettingsDialog() { App(); }
    // sendEvent delivers the key press before it returns, so a check can follow at once without
    // running an event loop.
    static void Key(QWidget* w, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    }
    template <class T>
    T* Find(QWidget& w, const char* name) {
        T* found = w.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

}  // namespace

TEST_F(SettingsDialog, ShowsTheSettingsAndTheRouteButtonsSwitchTheFields) {
    // User and password go in encoded, with Criptografia=S, so reading "u1" from the field below
    // shows that the dialog decodes it.
    WriteFile(ConfigMail(), "[Email]\r\nNomeEmpresa=Loja\r\nDe=loja@exemplo.com.br\r\nServidor_smtp=smtp.exemplo.com.br\r\n"
                            "Porta=587\r\nAutenticado=S\r\nSSL=S\r\nOpcaoEnvio=0\r\nCriptografia=S\r\nUsuario=" +
                                foundation::CodificarTexto("u1") + "\r\nSenha=" + foundation::CodificarTexto("s1") +
                                "\r\n");
    TfEnviarEmailNFCe dlg;
    EXPECT_EQ(dlg.windowTitle(), "Formulário de Configuração e Envio de E-mails");
    EXPECT_EQ(Find<QLineEdit>(dlg, "edtSMTP")->text(), "smtp.exemplo.com.br");
    EXPECT_EQ(Find<QLineEdit>(dlg, "edtUsuario")->text(), "u1");
    EXPECT_EQ(Find<QLabel>(dlg, "lblDe")->text(), "Loja - loja@exemplo.com.br");
    EXPECT_TRUE(Find<QCheckBox>(dlg, "chkSSL")->isChecked());

    Find<QRadioButton>(dlg, "rbMapi")->click();
    EXPECT_FALSE(Find<QLineEdit>(dlg, "edtSMTP")->isEnabled());
    // Leaving the SMTP route empties the fields as well as disabling them.
    EXPECT_EQ(Find<QLineEdit>(dlg, "edtSMTP")->text(), "");
    EXPECT_FALSE(Find<QCheckBox>(dlg, "chkAutenticado")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dlg, "chkAutenticado")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(dlg, "edtUsuario")->text(), "");
    EXPECT_FALSE(Find<QCheckBox>(dlg, "chkSSL")->isChecked());

    Find<QRadioButton>(dlg, "rbSmtp")->click();
    EXPECT_TRUE(Find<QLineEdit>(dlg, "edtSMTP")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(dlg, "chkAutenticado")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(dlg, "edtUsuario")->isEnabled());
    // Returning to SMTP is no undo: authentication is checked again, but SSL stays off although
    // the file has SSL=S.
    EXPECT_FALSE(Find<QCheckBox>(dlg, "chkSSL")->isChecked());

    Find<QCheckBox>(dlg, "chkAutenticado")->click();
    EXPECT_FALSE(Find<QLineEdit>(dlg, "edtSenha")->isEnabled());
}

TEST_F(SettingsDialog, SavesWhatWasTypedAndChecksAFieldLeftWithEnter) {
    TfEnviarEmailNFCe dlg;
    EXPECT_EQ(Find<QTabWidget>(dlg, "pgcEmail")->currentWidget()->objectName(), "tbsConfiguracao");
    EXPECT_EQ(Find<QLineEdit>(dlg, "edtPorta")->text(), "25");

    auto* nome = Find<QLineEdit>(dlg, "edtNomeEmpresa");
    Key(nome, Qt::Key_Return);
    EXPECT_EQ(Avisos(), std::vector<std::string>{"Nome do remetente não pode ficar em branco. "});

    // insert() runs the field's validator, which setText() does not, so it behaves like typing.
    nome->insert("Loja");
    Find<QLineEdit>(dlg, "edtDe")->insert("loja@exemplo.com.br");
    Find<QLineEdit>(dlg, "edtSMTP")->insert("smtp.exemplo.com.br");
    auto* porta = Find<QLineEdit>(dlg, "edtPorta");
    // Without this the new digits would join the default port and give "25587".
    porta->clear();
    porta->insert("587");
    porta->insert("a");  // only digits and "." get in
    EXPECT_EQ(porta->text(), "587");
    Find<QLineEdit>(dlg, "edtUsuario")->insert("usuario");
    Find<QLineEdit>(dlg, "edtSenha")->insert("senha");
    Find<QPushButton>(dlg, "btnSalvar")->click();
    EXPECT_EQ(Informacoes(), std::vector<std::string>{"Configurações salvas com sucesso."});
    // The whole text is compared, so key order and CRLF line ends are fixed too. Autenticado=S and
    // SSL=N come from boxes the test never touched.
    EXPECT_EQ(ReadFile(ConfigMail()), "[Email]\r\nOpcaoEnvio=0\r\nNomeEmpresa=Loja\r\nDe=loja@exemplo.com.br\r\n"
                                      "Servidor_smtp=smtp.exemplo.com.br\r\nPorta=587\r\nAutenticado=S\r\n"
                                      "Criptografia=S\r\nUsuario=" +
                                          foundation::CodificarTexto("usuario") + "\r\nSenha=" +
                                          foundation::CodificarTexto("senha") + "\r\nSSL=N\r\n");
    EXPECT_TRUE(dlg.Envio().ArquivoExiste());

    Find<QPushButton>(dlg, "btnLimpar")->click();
    EXPECT_EQ(nome->text(), "");
    EXPECT_EQ(Find<QLabel>(dlg, "lblDe")->text(), "");
}
