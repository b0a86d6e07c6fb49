// ctest-label: utils
#include "foundation/ui/qt/form_message.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "foundation/ui/exibir_mensagem.h"
#include "foundation/ui/pending_events.h"
#include "foundation/ui/qt/qt_user_interface.h"
#include "foundation/util/funcoes_pdv.h"
#include "support/ambiente_qt.h"

using namespace foundation;
using namespace foundation::ui;
using foundation::ui::qt::TFFormMessage;

namespace {

// Drives a real TFFormMessage: Preparar fills it, then the tests check which result each key
// gives, which title, picture and buttons show, and how the size follows the text. Tecla delivers
// keys directly to a widget, so no real keyboard is involved. The last test enters through
// ExibirMensagem instead and needs a timer to play the user, because that call returns only once
// the dialog is answered. The environment is registered during static initialisation, ahead of the
// test run, and GoogleTest owns it, hence no delete.
const auto* const kAmbiente = testing::AddGlobalTestEnvironment(new testsupport::AmbienteQt);


// sendEvent runs the handlers before it returns, so the events can live on the stack and a caller
// can check the outcome on its next line. A key the target ignores travels up to its parent, which
// is how F4 sent to a focused button can reach the dialog.
void Tecla(QWidget* alvo, int tecla) {
    QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, tecla, Qt::NoModifier);
    QApplication::sendEvent(alvo, &press);
    QApplication::sendEvent(alvo, &release);
}

}  // namespace

// Which key answers what, on the real dialog. 0 = the dialog stays open.
TEST(TFFormMessage, KeysGiveTheModalResults) {
    struct {
        BotoesMensagem botoes;
        int tecla;
        int esperado;
    } casos[] = {
        {BotoesMensagem::Ok, Qt::Key_F4, mrOk},        {BotoesMensagem::Ok, Qt::Key_F5, 0},
        {BotoesMensagem::Ok, Qt::Key_Escape, 0},       {BotoesMensagem::SimNao, Qt::Key_F4, mrSim},
        {BotoesMensagem::SimNao, Qt::Key_F5, mrNao},   {BotoesMensagem::SimNao, Qt::Key_Escape, 0},
        {BotoesMensagem::Ok, Qt::Key_Return, mrOk},    // the focused button
        {BotoesMensagem::SimNao, Qt::Key_Return, mrSim},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.botoes)) + " key " + std::to_string(c.tecla));
        // A new dialog per case, so neither the result nor the buttons of the previous key carry
        // over.
        TFFormMessage form;
        form.Preparar("Mensagem", TipoMensagem::Alerta, c.botoes);
        // open() shows the dialog and returns at once; exec() would block here, before the key
        // could be sent.
        form.open();
        QApplication::processEvents();
        // The focus widget is null when the platform has not activated the window; the key then
        // goes to the dialog itself.
        QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        Tecla(foco, c.tecla);
        // The 0 of the table is checked twice: for Ok with F5 the dialog must still be visible and
        // result() must still be 0. For SimNao with F5 it must be hidden with mrNao.
        EXPECT_EQ(form.isVisible(), c.esperado == 0);
        EXPECT_EQ(form.result(), c.esperado);
        // Only the three cases whose key ended nothing get here: Ok with F5, Ok with Esc and
        // SimNao with Esc.
        if (form.isVisible()) {
            form.close();  // the close box
            EXPECT_EQ(form.result(), mrFechado);
        }
    }
}

TEST(TFFormMessage, TitlePictureAndButtonsFollowKindAndSet) {
    struct {
        TipoMensagem tipo;
        const char* titulo;
    } casos[] = {{TipoMensagem::Alerta, "Alerta"},
                 {TipoMensagem::Erro, "Erro"},
                 {TipoMensagem::Informacao, "Informação"},
                 {TipoMensagem::Confirmacao, "Confirmação"}};
    for (const auto& c : casos) {
        TFFormMessage form;
        form.Preparar("x", c.tipo, BotoesMensagem::Ok);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.titulo));
        // The form is not shown in this test, so isVisible() would be false for all its children.
        // isVisibleTo(&form) tells whether a child would appear along with the form, and adding
        // the four answers counts the pictures.
        int imagens = form.ImgAlerta->isVisibleTo(&form) + form.ImgErro->isVisibleTo(&form) +
                      form.ImgInformacao->isVisibleTo(&form) + form.ImgConfirmation->isVisibleTo(&form);
        EXPECT_EQ(imagens, 1);
        EXPECT_TRUE(form.BtOk->isVisibleTo(&form));
        EXPECT_FALSE(form.PanelSimNao->isVisibleTo(&form));
    }
    TFFormMessage form;
    form.Preparar("x", TipoMensagem::Confirmacao, BotoesMensagem::SimNao);
    EXPECT_FALSE(form.BtOk->isVisibleTo(&form));
    EXPECT_TRUE(form.btSim->isVisibleTo(&form));
    EXPECT_TRUE(form.btCanc->isVisibleTo(&form));
    // text() keeps the "&" that marks the shortcut letter. BtOk has its caption even while the
    // SimNao set hides it.
    EXPECT_EQ(form.BtOk->text(), "F4 - &Ok");
    EXPECT_EQ(form.btSim->text(), "&Sim - F4");
    EXPECT_EQ(form.btCanc->text(), QString::fromUtf8("&Não - F5"));
}

TEST(TFFormMessage, LongTextGrowsTheFormShortTextKeepsItsSize) {
    TFFormMessage curta;
    curta.Preparar("Ok", TipoMensagem::Informacao, BotoesMensagem::Ok);
    EXPECT_EQ(curta.width(), TFFormMessage::kLarguraProjetada);
    EXPECT_EQ(curta.height(), TFFormMessage::kAlturaProjetada);

    TFFormMessage longa;
    // The 200 letters have no blank, so there is no word boundary to wrap at and the first line
    // forces the width; the three breaks force the height.
    longa.Preparar(QString(200, 'W') + "\nlinha 2\nlinha 3\nlinha 4", TipoMensagem::Informacao, BotoesMensagem::Ok);
    // Text size depends on the font of the machine, so the expected size is worked out from the
    // label as laid out, not written as pixels.
    EXPECT_EQ(longa.width(), longa.VpLabel->width() + 70 - TFFormMessage::kMolduraLargura);
    EXPECT_EQ(longa.height(), longa.VpLabel->height() + 100 - TFFormMessage::kMolduraAltura);
    // Shows that the text really outgrew the designed size; otherwise the two sums above could be
    // met without any growth.
    EXPECT_GT(longa.width(), TFFormMessage::kLarguraProjetada);
    EXPECT_GT(longa.height(), TFFormMessage::kAlturaProjetada);
    // The buttons stay on the bottom edge.
    EXPECT_EQ(longa.BtOk->geometry().bottom(), longa.height() - 9);
}

// The system's texts break lines with "\r" (or "\r\n"): each part is a
// line of its own. A text wider than the screen wraps at its words and the
// form stays within the screen.
TEST(TFFormMessage, LineBreaksOfTheSystemAndTextsWiderThanTheScreen) {
    const QString caminho = "/var/lib/loja/dados/ERP.FDB";
    for (const QString& quebra : {QString("\r"), QString("\r\n"), QString("\n")}) {
        SCOPED_TRACE(quebra.toStdString() == "\r" ? "CR" : quebra.size() == 2 ? "CRLF" : "LF");
        TFFormMessage form;
        // Three breaks make four lines, whichever of the three forms is used.
        form.Preparar("Banco de dados nao encontrado:" + quebra + caminho + quebra + "Verifique o arquivo" + quebra +
                          "de configuracao.",
                      TipoMensagem::Erro, BotoesMensagem::Ok);
        const QFontMetrics medida(form.VpLabel->font());
        EXPECT_GE(form.VpLabel->height(), 4 * medida.height());
        // The limit is the width of the first two parts on one line with a blank between them. A
        // break drawn as a blank would reach it.
        EXPECT_LT(form.VpLabel->width(), medida.horizontalAdvance("Banco de dados nao encontrado: " + caminho));
    }
    QString longo;
    for (int i = 0; i < 120; ++i) longo += "palavra" + QString::number(i) + " ";
    TFFormMessage form;
    form.Preparar(longo, TipoMensagem::Alerta, BotoesMensagem::Ok);
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(form.frameGeometry().width(), tela.width());
    // Three line heights or more prove that the text was wrapped and not just cut at the edge.
    EXPECT_GE(form.VpLabel->height(), 3 * QFontMetrics(form.VpLabel->font()).height());
    EXPECT_LE(form.VpLabel->geometry().right(), form.width());
    // bottom() is the last row inside the button, top + height - 1. The last row of the form is
    // height - 1, so height - 9 leaves 8 free rows below the button.
    EXPECT_EQ(form.BtOk->geometry().bottom(), form.height() - 9);
}

// The whole path through the registered Qt interface: the modal dialog
// answers the key the user presses, and a blocked keyboard is blocked again.
TEST(TFFormMessage, ExibirMensagemThroughTheQtInterface) {
    qt::InstalarInterfaceQt();
    BloquearTeclado();
    // Starts as true so that the check below fails if the timer never finds the dialog.
    bool tecladoDuranteDialogo = true;
    QString texto;
    // The user presses F5 once the dialog is up.
    QTimer usuario;
    QObject::connect(&usuario, &QTimer::timeout, [&] {
        // The cast gives null while no modal window is up, or when it is of another type; the
        // timer then tries again 5 ms later.
        auto* form = qobject_cast<TFFormMessage*>(QApplication::activeModalWidget());
        if (!form) return;
        // Stopped before the key is sent, so no later tick answers a second time. The keyboard
        // state and the text are also read first, since the key ends the dialog.
        usuario.stop();
        tecladoDuranteDialogo = TecladoBloqueado();
        texto = form->VpLabel->text();
        Tecla(form, Qt::Key_F5);
    });
    usuario.start(5);
    EXPECT_EQ(ExibirMensagem("Cancelar a nota?", TipoMensagem::Confirmacao, BotoesMensagem::SimNao), mrNao);
    EXPECT_EQ(texto, QString::fromUtf8("Cancelar a nota?"));
    EXPECT_FALSE(tecladoDuranteDialogo);
    EXPECT_TRUE(TecladoBloqueado());
    DesbloquearTeclado();
    // The interface and the event hooks are global to the process, so they are emptied before
    // another test runs.
    SetUserInterface(nullptr);
    SetProcessPendingEvents({});
    SetWaitForNextEvent({});
}
