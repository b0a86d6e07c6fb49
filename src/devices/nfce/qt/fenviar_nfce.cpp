/*
 * Shows the progress window in Qt and starts the transmission from inside its modal loop.
 * ExibirModal stores the handler and enters exec, the show event arms a 100 ms timer, and the
 * timer runs the handler while the loop is turning. Fechar ends that loop, which lets ExibirModal
 * return.
 */
#include "devices/nfce/qt/fenviar_nfce.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "foundation/ui/pending_events.h"
#include "foundation/ui/qt/qt_user_interface.h"

namespace devices::qt {

namespace {

// The background: a soft vertical gradient with a framed border.
QPixmap Fundo(int largura, int altura) {
    QPixmap fundo(largura, altura);
    QPainter p(&fundo);
    QLinearGradient g(0, 0, 0, altura);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(214, 226, 240));
    // A new QPixmap has undefined content, so the gradient has to cover all of it.
    p.fillRect(fundo.rect(), g);
    p.setPen(QColor(96, 120, 150));
    // A one-pixel outline reaches one pixel past the given size: 337 by 174 puts the right and
    // bottom edges on column 337 and row 174, the last ones of a 338 by 175 picture.
    p.drawRect(0, 0, largura - 1, altura - 1);
    QFont fonte = p.font();
    fonte.setPointSize(16);
    fonte.setBold(true);
    p.setFont(fonte);
    p.setPen(QColor(40, 70, 110));
    p.drawText(QRect(0, 30, largura, 60), Qt::AlignCenter, QStringLiteral("NFC-e"));
    return fundo;
}

}  // namespace

TFEnviarNFCEJanela::TFEnviarNFCEJanela(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog),
      imgFundo_(new QLabel(this)),
      lbMensagem_(new QLabel(this)),
      tmrProcessar_(new QTimer(this)) {
    setObjectName("FEnviarNFCE");
    setFixedSize(338, 175);
    setModal(true);
    imgFundo_->setObjectName("imgFundo");
    imgFundo_->setGeometry(0, 0, 338, 175);
    imgFundo_->setPixmap(Fundo(338, 175));
    lbMensagem_->setObjectName("LbMensagem");
    // Covers rows 129 to 173 and columns 3 to 336, which leaves the frame on row 174 and column
    // 337 free. Created after the background label, it is stacked above it.
    lbMensagem_->setGeometry(3, 129, 334, 45);
    lbMensagem_->setAlignment(Qt::AlignCenter);
    lbMensagem_->setWordWrap(true);
    lbMensagem_->setAttribute(Qt::WA_TranslucentBackground);
    lbMensagem_->setStyleSheet("color: #800000; background: transparent;");
    lbMensagem_->setText(QStringLiteral("Gerando Danfe"));
    tmrProcessar_->setObjectName("tmrProcessar");
    tmrProcessar_->setSingleShot(true);
    tmrProcessar_->setInterval(100);
    connect(tmrProcessar_, &QTimer::timeout, this, [this] {
        tmrProcessar_->stop();
        // Held in a local while it runs, so that storing a new handler meanwhile cannot destroy
        // the one being executed.
        if (auto chamada = std::move(aoExibir_)) chamada();
    });
}

void TFEnviarNFCEJanela::ExibirModal(std::function<void()> aoExibir) {
    // Must be stored before exec, whose show event starts the timer that reads it.
    aoExibir_ = std::move(aoExibir);
    // On a 1920 by 1080 screen at the origin the centres are (959, 539) and (168, 87), so the
    // window moves to (791, 452).
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->geometry().center() - rect().center());
    exec();
}

void TFEnviarNFCEJanela::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    tmrProcessar_->start();
}

// Hides the dialog and makes exec return once control is back in its loop; a handler that calls
// this still runs to its end first.
void TFEnviarNFCEJanela::Fechar() { done(QDialog::Accepted); }

void TFEnviarNFCEJanela::DefinirMensagem(const std::string& texto) {
    lbMensagem_->setText(QString::fromStdString(texto));
}

std::string TFEnviarNFCEJanela::Mensagem() const { return lbMensagem_->text().toStdString(); }

// Through the program's hook, like every other wait of the main thread: the
// handlers that run meanwhile answer to the whole program, not to the task
// that waits.
void TFEnviarNFCEJanela::ProcessarEventos() { foundation::ui::ProcessPendingEvents(); }

QObject* TFEnviarNFCEJanela::LocalizarComponente(QObject* dono, const QString& nome) {
    if (!dono) return nullptr;
    for (QObject* filho : dono->children()) {
        // The starting object itself is not compared. A child's name is tested before its
        // descendants, and the first match ends the search.
        if (filho->objectName() == nome) return filho;
        if (QObject* achado = LocalizarComponente(filho, nome)) return achado;
    }
    return nullptr;
}

void RegistrarJanelaEnviarNFCE() {
    if (!foundation::ui::OnEventLoopThread()) foundation::ui::qt::InstalarEventosQt();
    // The windows have no parent, so the unique_ptr is their sole owner.
    RegistrarVisaoEnviarNFCE([] { return std::make_unique<TFEnviarNFCEJanela>(); });
}

}  // namespace devices::qt
