// ctest-label: cancellation
#include "foundation/ui/qt/fsenha_lib.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/pdv/configuracao_pdv.h"
#include "foundation/ui/recording_user_interface.h"
#include "support/ambiente_qt.h"

using namespace foundation;
using namespace foundation::ui;
using foundation::ui::qt::TFSenhaLib;

namespace {

const auto* const kAmbiente = testing::AddGlobalTestEnvironment(new testsupport::AmbienteQt);

class Configuracao : public pdv::TConfiguracaoPDV {
public:
    std::string CaminhoBanco() const override { return {}; }
    std::string UsuarioBanco() const override { return {}; }
    std::string SenhaBanco() const override { return {}; }
    bool LogHabilitado() const override { return false; }
    std::string SenhaLiberacao() const override { return "ok123"; }
};

void Tecla(QWidget* alvo, int tecla) {
    QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(alvo, &press);
}

struct Fixture : testing::Test {
    void SetUp() override { pdv::SetConfiguracaoPDV(std::make_shared<Configuracao>()); }
    void TearDown() override { pdv::SetConfiguracaoPDV(nullptr); }
    ScopedRecordingUserInterface ui;
};

}  // namespace

// The window follows the rules: Esc from the manager page returns to the
// release page, typed text becomes upper case, Ok with the password ends
// the dialog with OK and fills the record.
TEST_F(Fixture, EscReturnsFromTheManagerPageAndOkReleases) {
    TAutorizacao autorizacao;
    TFSenhaLib form;
    form.SetAutorizacao(&autorizacao);
    form.open();
    QApplication::processEvents();
    EXPECT_TRUE(form.PnlLiberacao->isVisible());
    EXPECT_FALSE(form.PnlAlcada->isVisible());
    EXPECT_EQ(form.EdtSenha->text().size(), 10);
    EXPECT_EQ(form.EdtSenha->echoMode(), QLineEdit::Password);

    form.BtnSenhaAlcada->click();
    EXPECT_TRUE(form.PnlAlcada->isVisible());
    EXPECT_TRUE(form.EdtUsuario->hasFocus() || QApplication::focusWidget() == form.EdtUsuario);
    Tecla(form.EdtUsuario, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.PnlLiberacao->isVisible());
    EXPECT_FALSE(form.PnlAlcada->isVisible());

    // Ok untouched: the filler is refused.
    form.BtnOk->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(ui->Textos(RecordingUserInterface::Tipo::Mensagem), std::vector<std::string>{"Senha Incorreta!"});

    form.EdtSenha->clear();
    form.EdtSenha->setFocus();
    {
        // Typing goes through textEdited, which turns it upper case.
        form.EdtSenha->insert("ok123");
        emit form.EdtSenha->textEdited(form.EdtSenha->text());
    }
    EXPECT_EQ(form.EdtSenha->text(), "OK123");
    // Enter moves on, it does not confirm.
    Tecla(form.EdtSenha, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    form.BtnOk->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(autorizacao.TipoLiberacao, "Senha Liberacao");
}

// The close box ends the dialog without authorisation, from either page.
TEST_F(Fixture, CloseBoxCancelsFromEitherPage) {
    for (bool alcada : {false, true}) {
        TFSenhaLib form;
        form.open();
        QApplication::processEvents();
        if (alcada) form.BtnSenhaAlcada->click();
        form.close();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), 2);
    }
}
