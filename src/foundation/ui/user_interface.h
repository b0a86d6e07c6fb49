#pragma once
#include <memory>
#include <string>

// What lower layers show to the user goes through this interface. The Qt
// program registers its implementation at start-up; without one, the
// logging implementation answers (an unattended run), and tests register
// the recording implementation.
namespace foundation::ui {

// Kinds of message, with the values of the platform's message types.
enum class TipoMensagem { Alerta = 0, Erro = 1, Informacao = 2, Confirmacao = 3 };
// Button sets, with the platform's values.
enum class BotoesMensagem { SimNao = 3, Ok = 4 };

// Modal results.
inline constexpr int mrOk = 1;
inline constexpr int mrFechado = 2;  // the window was closed by its close box
inline constexpr int mrSim = 6;
inline constexpr int mrNao = 7;

// A control that a message may hand the focus to afterwards.
class Controle {
public:
    virtual ~Controle() = default;
    virtual bool PodeReceberFoco() const = 0;
    virtual void ReceberFoco() = 0;
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // The system's own modal message box; returns the modal result
    // (mrOk, mrSim, mrNao, or mrFechado when the window is closed).
    virtual int ShowMessage(const std::string& texto, TipoMensagem tipo, BotoesMensagem botoes) = 0;
    // The platform's standard message dialog with an OK button.
    virtual void ShowStandardMessage(const std::string& texto, TipoMensagem tipo) = 0;
    // The platform's standard Yes/No confirmation; true for Yes.
    virtual bool Confirm(const std::string& texto) = 0;

    // A non-modal progress text while the program waits for something.
    virtual void ShowWaitText(const std::string& texto) = 0;
    virtual void UpdateWaitText(const std::string& texto) = 0;
    virtual void HideWaitText() = 0;

    // A passing notice that needs no answer.
    virtual void Notify(const std::string& titulo, const std::string& texto) = 0;
};

// Replaces the process-wide implementation; nullptr restores the logging one.
void SetUserInterface(std::shared_ptr<UserInterface> ui);
// The current implementation (never null): this thread's own while a
// ScopedThreadUserInterface lives on it, else the process-wide one.
std::shared_ptr<UserInterface> GetUserInterface();

// Answers the calls made on the creating thread, and on that thread only,
// for the life of the object; the previous answerer of the thread comes
// back afterwards. An unattended task on the main thread (a timer's run)
// takes its messages this way while the rest of the program keeps its
// dialogs. The scope answers the task's own calls only: while the task
// waits and the event loop turns (ProcessPendingEvents, WaitForNextEvent),
// the handlers run meanwhile ask the process's implementation.
class ScopedThreadUserInterface {
public:
    explicit ScopedThreadUserInterface(std::shared_ptr<UserInterface> ui);
    ~ScopedThreadUserInterface();
    ScopedThreadUserInterface(const ScopedThreadUserInterface&) = delete;
    ScopedThreadUserInterface& operator=(const ScopedThreadUserInterface&) = delete;

    // The implementation that answers when no scope of this thread does.
    static std::shared_ptr<UserInterface> Processo();

private:
    std::shared_ptr<UserInterface> anterior_;
};

}  // namespace foundation::ui
