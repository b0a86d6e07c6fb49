#pragma once
#include <QPointer>

#include "foundation/ui/user_interface.h"

class QDialog;
class QLabel;
class QWidget;

namespace foundation::ui::qt {

// The Qt implementation: the system's message box (TFFormMessage), the
// standard dialogs of QMessageBox, a small wait window and a non-modal
// notice. Calls from other threads run on the GUI thread and wait for it.
class QtUserInterface : public UserInterface {
public:
    QtUserInterface();
    ~QtUserInterface() override;

    int ShowMessage(const std::string& texto, TipoMensagem tipo, BotoesMensagem botoes) override;
    void ShowStandardMessage(const std::string& texto, TipoMensagem tipo) override;
    bool Confirm(const std::string& texto) override;
    void ShowWaitText(const std::string& texto) override;
    void UpdateWaitText(const std::string& texto) override;
    void HideWaitText() override;
    void Notify(const std::string& titulo, const std::string& texto) override;

private:
    QPointer<QDialog> espera_;
    QPointer<QLabel> textoEspera_;
};

// A widget as a control that a message may focus.
class QtControle : public Controle {
public:
    explicit QtControle(QWidget* widget) : widget_(widget) {}
    bool PodeReceberFoco() const override;
    void ReceberFoco() override;

private:
    QPointer<QWidget> widget_;
};

// Registers QtUserInterface and points the pending-events hooks at the
// application's event loop. Call once the QApplication exists, on its
// thread: the hooks turn that thread's loop and do nothing on the others.
void InstalarInterfaceQt();

// Only the pending-events hooks of InstalarInterfaceQt, for the calling
// thread.
void InstalarEventosQt();

}  // namespace foundation::ui::qt
