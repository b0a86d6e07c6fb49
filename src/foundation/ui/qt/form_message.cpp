/*
 * Builds a message box with its pictures and both button sets hidden, then lets Preparar fill it
 * for one message: text, size, title, picture, buttons and position. The buttons, the keys and the
 * close box end in done(), whose value is the dialog's result. Preparar shows widgets but hides
 * none and does not shrink the form, so it has to be called once per form, before showing it.
 */
#include "foundation/ui/qt/form_message.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "foundation/ui/logging_user_interface.h"

namespace foundation::ui::qt {
namespace {

// Tags tie a widget to its button set. A widget without the property reads as 0, so 0 must not be
// used as a tag.
constexpr int kTagOk = 1;
constexpr int kTagSimNao = 2;

QLabel* NovaImagem(QWidget* pai, QStyle::StandardPixmap icone) {
    auto* img = new QLabel(pai);
    img->setGeometry(0, 0, 51, 52);
    // The style may supply an icon smaller than asked for; scaling fills the 51 by 52 area. The
    // four pictures lie on the same spot, and one is shown.
    img->setScaledContents(true);
    img->setPixmap(pai->style()->standardIcon(icone).pixmap(51, 52));
    img->hide();
    return img;
}

}  // namespace

TFFormMessage::TFFormMessage(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kLarguraProjetada, kAlturaProjetada);

    ImgErro = NovaImagem(this, QStyle::SP_MessageBoxCritical);
    ImgAlerta = NovaImagem(this, QStyle::SP_MessageBoxWarning);
    ImgInformacao = NovaImagem(this, QStyle::SP_MessageBoxInformation);
    ImgConfirmation = NovaImagem(this, QStyle::SP_MessageBoxQuestion);

    VpLabel = new QLabel(this);
    QFont negrito = VpLabel->font();
    negrito.setBold(true);
    VpLabel->setFont(negrito);
    VpLabel->move(56, 6);  // right of the 51-pixel picture

    BtOk = new QPushButton(QStringLiteral("F4 - &Ok"), this);
    BtOk->setProperty("tag", kTagOk);
    BtOk->hide();

    PanelSimNao = new QWidget(this);
    PanelSimNao->setProperty("tag", kTagSimNao);
    btSim = new QPushButton(QStringLiteral("&Sim - F4"), PanelSimNao);
    btSim->setProperty("tag", kTagSimNao);
    btCanc = new QPushButton(QStringLiteral("&Não - F5"), PanelSimNao);
    btCanc->setProperty("tag", kTagSimNao);
    btSim->setGeometry(0, 0, 75, 25);
    btCanc->setGeometry(80, 0, 75, 25);
    // Two 75-pixel buttons with a gap of 5 make 155.
    PanelSimNao->resize(155, 25);
    PanelSimNao->hide();
    BtOk->resize(75, 25);

    connect(BtOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btSim, &QPushButton::clicked, this, [this] { done(mrSim); });
    connect(btCanc, &QPushButton::clicked, this, [this] { done(mrNao); });
    PosicionarBotoes();
}

void TFFormMessage::Preparar(const QString& mensagem, TipoMensagem tipo, BotoesMensagem botoes) {
    // The system's texts break lines with "\r", which a label ignores.
    QString texto = mensagem;
    // The pair goes first; replacing the single "\r" before it would turn each "\r\n" into two
    // line breaks.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Wrapping is off while measuring, so adjustSize gives the width of the longest line.
    VpLabel->setWordWrap(false);
    VpLabel->setText(texto);
    VpLabel->adjustSize();
    // Never wider than the screen: a longer line wraps at its words.
    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        // The 70 is the margin added to the text below: on a 1920-pixel screen the text stops at
        // 1850, and the whole window at 1920.
        const int limite = tela->availableGeometry().width() - 70;
        if (limite > 0 && VpLabel->width() > limite) {
            VpLabel->setWordWrap(true);
            VpLabel->resize(limite, VpLabel->heightForWidth(limite));
        }
    }
    // Compares whole-window sizes and then takes the frame off again. The designed width is 178 +
    // 8 = 186: a 100-pixel text needs 170 and changes nothing, while a 200-pixel text needs 270
    // and gives a client width of 262.
    int largura = width() + kMolduraLargura;
    int altura = height() + kMolduraAltura;
    if (VpLabel->width() + 70 >= largura) largura = VpLabel->width() + 70;
    if (VpLabel->height() + 100 >= altura) altura = VpLabel->height() + 100;
    largura -= kMolduraLargura;
    altura -= kMolduraAltura;
    setFixedSize(largura, altura);

    setWindowTitle(QString::fromUtf8(TituloMensagem(tipo)));
    switch (tipo) {
        case TipoMensagem::Alerta: ImgAlerta->show(); break;
        case TipoMensagem::Erro: ImgErro->show(); break;
        case TipoMensagem::Informacao: ImgInformacao->show(); break;
        case TipoMensagem::Confirmacao: ImgConfirmation->show(); break;
    }

    const int alvo = botoes == BotoesMensagem::Ok ? kTagOk : kTagSimNao;
    // The search goes down through all levels, so it also reaches the two buttons inside
    // PanelSimNao.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->property("tag").toInt() == alvo) w->show();
    }
    // Qt can hold the resize event back until the form is shown, so the buttons are placed here
    // for the new size.
    PosicionarBotoes();
    // isVisibleTo tells whether the button will show once the form does; isVisible would still be
    // false at this point.
    if (BtOk->isVisibleTo(this)) BtOk->setFocus();
    else if (btSim->isVisibleTo(this)) btSim->setFocus();

    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        move(area.center() - QPoint(largura / 2, altura / 2));
    }
}

void TFFormMessage::PosicionarBotoes() {
    // Anchored to the bottom edge, centred.
    BtOk->move((width() - BtOk->width()) / 2, height() - BtOk->height() - 8);
    PanelSimNao->move((width() - PanelSimNao->width()) / 2, height() - PanelSimNao->height() - 8);
}

void TFFormMessage::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PosicionarBotoes();
}

void TFFormMessage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_F4:
            if (BtOk->isVisibleTo(this)) BtOk->click();
            if (btSim->isVisibleTo(this)) btSim->click();
            event->accept();
            return;
        case Qt::Key_F5:
            if (btCanc->isVisibleTo(this)) btCanc->click();
            event->accept();
            return;
        case Qt::Key_Escape:
            // Swallowed here, because QDialog would answer Esc by calling reject() and close the
            // box.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// QDialog turns the close box into this call; the base version would end with 0.
void TFFormMessage::reject() { done(mrFechado); }

}  // namespace foundation::ui::qt
