/*
 * Shows the program's messages, questions, wait text and notices as Qt windows, whichever thread
 * asks. The window work of QtUserInterface goes through NaThreadPrincipal, which runs it on the
 * GUI thread and blocks the caller, so lambdas can write answers into the caller's locals. The
 * three wait methods share one window, created on first use and then hidden and reused. The
 * functions at the end register this implementation and tie the pending-events hooks to the thread
 * that calls them.
 */
#include "foundation/ui/qt/qt_user_interface.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "foundation/ui/logging_user_interface.h"
#include "foundation/ui/pending_events.h"
#include "foundation/ui/qt/form_message.h"

namespace foundation::ui::qt {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The system's texts break lines with "\r"; the platform's message box
// wants "\n".
QString TextoCaixa(const std::string& texto) {
    QString t = Q(texto);
    // Pairs go first: "A\r\nB\rC" becomes "A\nB\nC", while replacing the lone "\r" first would
    // leave two line breaks after A.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Runs `f` on the GUI thread and waits for it.
template <class F>
void NaThreadPrincipal(F&& f) {
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the current thread would deadlock, so on the GUI thread, or with
    // no application, f runs directly.
    if (!app || QThread::currentThread() == app->thread()) {
        f();
        return;
    }
    // The caller sleeps until f returns, which keeps its by-reference captures alive. The GUI
    // thread must be turning its event loop, and the caller must hold no lock that thread needs.
    QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

const char* TituloPadrao(TipoMensagem tipo) {
    switch (tipo) {
        case TipoMensagem::Alerta: return "Aviso";
        case TipoMensagem::Erro: return "Erro";
        case TipoMensagem::Informacao: return "Informação";
        case TipoMensagem::Confirmacao: return "Confirmação";
    }
    return "";
}

}  // namespace

QtUserInterface::QtUserInterface() = default;

QtUserInterface::~QtUserInterface() {
    // deleteLater leaves the deletion to the window's own thread, as this destructor may run on
    // another. The label is a child and goes with it.
    if (espera_) espera_->deleteLater();
}

int QtUserInterface::ShowMessage(const std::string& texto, TipoMensagem tipo, BotoesMensagem botoes) {
    int resultado = mrFechado;
    NaThreadPrincipal([&] {
        TFFormMessage form(QApplication::activeWindow());
        form.Preparar(Q(texto), tipo, botoes);
        // Handles events already queued before the modal box opens.
        ProcessPendingEvents();
        resultado = form.exec();
    });
    return resultado;
}

void QtUserInterface::ShowStandardMessage(const std::string& texto, TipoMensagem tipo) {
    NaThreadPrincipal([&] {
        // Alerta and Confirmacao both take the Warning icon; their captions still differ.
        QMessageBox::Icon icone = tipo == TipoMensagem::Erro          ? QMessageBox::Critical
                                  : tipo == TipoMensagem::Informacao ? QMessageBox::Information
                                                                     : QMessageBox::Warning;
        QMessageBox caixa(icone, QString::fromUtf8(TituloPadrao(tipo)), TextoCaixa(texto), QMessageBox::Ok,
                          QApplication::activeWindow());
        caixa.exec();
    });
}

bool QtUserInterface::Confirm(const std::string& texto) {
    bool sim = false;
    NaThreadPrincipal([&] {
        QMessageBox caixa(QMessageBox::Question, QString::fromUtf8(TituloPadrao(TipoMensagem::Confirmacao)),
                          TextoCaixa(texto), QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        caixa.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
        caixa.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
        // Renaming the buttons keeps their identity, so the comparison with Yes holds. Closing the
        // box counts as No, the escape button Qt picks here, and gives false.
        sim = caixa.exec() == QMessageBox::Yes;
    });
    return sim;
}

void QtUserInterface::ShowWaitText(const std::string& texto) {
    NaThreadPrincipal([&] {
        if (!espera_) {
            // Without a parent the window stands alone, and these flags give it a title but no
            // close box.
            espera_ = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            espera_->setWindowTitle(QStringLiteral("Aguarde"));
            auto* layout = new QVBoxLayout(espera_);
            textoEspera_ = new QLabel(espera_);
            textoEspera_->setMinimumWidth(300);
            layout->addWidget(textoEspera_);
        }
        textoEspera_->setText(Q(texto));
        espera_->show();
        espera_->raise();
    });
    // Runs on the calling thread, outside the lambda. On the GUI thread it lets the text be
    // painted before the caller goes back to work; on a thread without the hook it does nothing.
    ProcessPendingEvents();
}

void QtUserInterface::UpdateWaitText(const std::string& texto) {
    NaThreadPrincipal([&] {
        // Before the first ShowWaitText there is no label and the text is dropped. After
        // HideWaitText the text changes but the window stays hidden.
        if (textoEspera_) textoEspera_->setText(Q(texto));
    });
    ProcessPendingEvents();
}

void QtUserInterface::HideWaitText() {
    NaThreadPrincipal([&] {
        if (espera_) espera_->hide();
    });
}

void QtUserInterface::Notify(const std::string& titulo, const std::string& texto) {
    NaThreadPrincipal([&] {
        // Allocated on the heap because it outlives this call: show returns at once, and
        // WA_DeleteOnClose frees the box when the user closes it.
        auto* caixa = new QMessageBox(QMessageBox::Information, Q(titulo), Q(texto), QMessageBox::Ok);
        caixa->setAttribute(Qt::WA_DeleteOnClose);
        caixa->setModal(false);
        caixa->show();
    });
}

// The QPointer becomes null when the widget is deleted, so a message can outlast its control.
// Neither method switches threads; call both on the GUI thread.
bool QtControle::PodeReceberFoco() const {
    return widget_ && widget_->isVisible() && widget_->isEnabled() && widget_->focusPolicy() != Qt::NoFocus;
}

void QtControle::ReceberFoco() {
    if (widget_) widget_->setFocus();
}

void InstalarInterfaceQt() {
    SetUserInterface(std::make_shared<QtUserInterface>());
    InstalarEventosQt();
}

void InstalarEventosQt() {
    SetProcessPendingEvents([] { QCoreApplication::processEvents(); });
    // Sleeps until an event arrives instead of spinning. User input is handled too, so a click
    // handler can run inside the caller's wait.
    SetWaitForNextEvent([] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
}

}  // namespace foundation::ui::qt
