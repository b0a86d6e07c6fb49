/*
 * Shows the tray notification as a small Qt window that closes itself after a countdown.
 * Registration installs a callback that creates the window, or reuses the open one, then places
 * it, sets its text and restarts the count. The buttons, the Escape key and the timer all end in
 * close(), which also destroys the window. Everything here touches widgets and so must run on the
 * GUI thread, which includes the calls that reach the registered callback.
 */
#include "monitor/alertas/qt/frm_alerta.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "foundation/rest/thread_data_analytics_rest.h"
#include "monitor/alertas/alerta_bandeja.h"
#include "monitor/lista/qt/cores_monitor.h"

namespace monitor::qt {
namespace {

// Becomes null by itself when the window is destroyed, which is how ExibirAlertaBandejaQt knows
// that it needs a new one. A plain pointer would dangle after the first close.
QPointer<TFrmAlerta> g_alerta;

// QRect::right() and bottom() give the last pixel inside, whereas Retangulo wants the first one
// outside: for left 0 and width 1920, right() is 1919 and this gives 1920.
Retangulo Ret(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// A warning sign: a yellow triangle with an exclamation mark.
QPixmap IconeAlerta() {
    QPixmap p(32, 33);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangulo;
    triangulo.moveTo(16, 2);
    triangulo.lineTo(31, 30);
    triangulo.lineTo(1, 30);
    triangulo.closeSubpath();
    pintor.setPen(QPen(QColor(120, 80, 0), 1.5));
    pintor.setBrush(QColor(255, 200, 0));
    pintor.drawPath(triangulo);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::black);
    pintor.drawRoundedRect(QRectF(14.5, 10, 3, 12), 1.5, 1.5);
    pintor.drawEllipse(QRectF(14.5, 24, 3, 3));
    return p;
}

}  // namespace

TFrmAlerta::TFrmAlerta(std::function<void()> abrirMonitor, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      abrirMonitor_(std::move(abrirMonitor)) {
    setObjectName("FrmAlerta");
    // Closing deletes the window and, with it, its child labels, buttons and timer. Pointers to it
    // must not be kept beyond a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Monitor de Contingência"));
    setFixedSize(kLarguraCliente, kAlturaCliente);

    auto* icone = new QLabel(this);
    icone->setPixmap(IconeAlerta());
    icone->setScaledContents(true);
    icone->setGeometry(2, 8, 32, 33);

    LbMensagem = new QLabel(this);
    LbMensagem->setObjectName("LbMensagem");
    LbMensagem->setGeometry(37, 6, 186, 54);
    LbMensagem->setWordWrap(true);
    LbMensagem->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont negrito = LbMensagem->font();
    negrito.setBold(true);
    LbMensagem->setFont(negrito);
    QPalette cor = LbMensagem->palette();
    cor.setColor(QPalette::WindowText, CorBGR(5512206));
    LbMensagem->setPalette(cor);

    btAbrirMonitor = new QPushButton(QStringLiteral("Abrir Monitor"), this);
    btAbrirMonitor->setObjectName("btAbrirMonitor");
    btAbrirMonitor->setGeometry(7, 65, 75, 22);
    BtFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtFechar->setObjectName("BtFechar");
    BtFechar->setGeometry(144, 65, 75, 22);
    QFont fonteBotao = btAbrirMonitor->font();
    fonteBotao.setPixelSize(11);
    for (auto* b : {btAbrirMonitor, BtFechar}) b->setFont(fonteBotao);
    connect(btAbrirMonitor, &QPushButton::clicked, this, [this] {
        // The callback may be empty. It runs before close() while the window still exists, and the
        // deletion that close() requests waits for the event loop, so this handler can finish.
        if (abrirMonitor_) abrirMonitor_();
        close();
    });
    connect(BtFechar, &QPushButton::clicked, this, [this] { Fechar(); });

    Timer = new QTimer(this);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
}

// Also restarts a running count: the new number replaces the old one, and start() begins a full
// one-second interval again.
void TFrmAlerta::IniciarContagem(int ticks) {
    FContagem = ticks;
    Timer->start();
}

void TFrmAlerta::TimerTimer() {
    // A count of 3 closes the window at the third timeout, about three seconds after the start. A
    // count of 0 or less closes it at the first timeout, not at once.
    --FContagem;
    if (FContagem <= 0) Fechar();
}

void TFrmAlerta::Fechar() {
    Timer->stop();
    close();
}

void TFrmAlerta::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    QLinearGradient fundo(0, 0, 0, height());
    fundo.setColorAt(0, QColor(255, 255, 255));
    fundo.setColorAt(1, QColor(214, 226, 244));
    pintor.fillRect(rect(), fundo);
    pintor.setPen(QColor(150, 170, 200));
    // A one-pixel outline drawn on rect() would put its right and bottom edges just outside the
    // window, so the rectangle is made one pixel smaller.
    pintor.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFrmAlerta::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return;
    }
    // Other keys keep the default handling, which passes an unused key on to the parent.
    QWidget::keyPressEvent(event);
}

void TFrmAlerta::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    foundation::TThreadDataAnalyticsRest::RegistrarRotina(windowTitle().toStdString());
    raise();
}

TFrmAlerta* AlertaBandejaAtual() { return g_alerta.data(); }

TFrmAlerta* ExibirAlertaBandejaQt(QWidget* principal, const std::string& mensagem, int ticks,
                                  std::function<void()> abrirMonitor) {
    // An open window is reused with the abrirMonitor it was created with; the one passed now is
    // then ignored.
    if (!g_alerta) g_alerta = new TFrmAlerta(std::move(abrirMonitor), principal);
    // Follows the main window's screen, so the notification appears on the monitor in use, and
    // falls back to the primary screen when there is no main window. With no screen at all the
    // window is shown unplaced.
    QScreen* tela = principal && principal->screen() ? principal->screen() : QGuiApplication::primaryScreen();
    if (tela) {
        const Retangulo area = Ret(tela->geometry());
        // The difference between the full and the available geometry is what reveals the task bar
        // to BarraTarefas.
        const Posicao p = PosicaoAlertaBandeja(area, BarraTarefas(area, Ret(tela->availableGeometry())),
                                               TFrmAlerta::kLarguraCliente, g_alerta->frameGeometry().height());
        g_alerta->move(p.esquerda, p.topo);
    }
    g_alerta->LbMensagem->setText(QString::fromStdString(mensagem));
    g_alerta->IniciarContagem(ticks);
    g_alerta->show();
    return g_alerta.data();
}

void RegistrarAlertaBandejaQt(QWidget* principal) {
    // The callback outlives this call and may outlive the main window, so it holds a guarded
    // pointer. Once the window is gone the pointer reads as null: the notification is then created
    // without a parent, and its open button only closes it.
    QPointer<QWidget> pai(principal);
    DefinirExibidorAlertaBandeja([pai](const std::string& mensagem, int ticks) {
        ExibirAlertaBandejaQt(pai, mensagem, ticks, [pai] {
            if (!pai) return;
            // Restores a hidden or minimized window first, since raising and activating have no
            // useful effect before it is visible.
            pai->showNormal();
            pai->raise();
            pai->activateWindow();
        });
    });
}

}  // namespace monitor::qt
