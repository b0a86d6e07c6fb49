#pragma once
#include <QObject>

#include <chrono>
#include <functional>

class QSocketNotifier;

namespace monitor::qt {

// SIGTERM and SIGINT (a logout, a service manager, `kill`, Ctrl+C) as
// requests to end the program in order. `main` blocks both before any
// thread or library starts (BloquearSinaisEncerramento), so every thread
// inherits the mask: no handler ever runs, the database client library's
// included, and a signal waits, pending, until the program reads it here.
// The event loop reads it (its modal dialogs' loops too), and so does every
// wait outside the loop through Esperar; `aoReceber` runs on the main thread.
// When their descriptor cannot be made (no descriptor left), both are
// unblocked again in the constructing thread, so that they end the program
// at once instead of waiting for good, and stderr says so.
class TSinaisEncerramento : public QObject {
    Q_OBJECT
public:
    explicit TSinaisEncerramento(std::function<void(int sinal)> aoReceber, QObject* pai = nullptr);
    ~TSinaisEncerramento() override;

    // Waits up to `tempo` for a signal; true when one came (and `aoReceber`
    // ran). A wait of the start-up calls it in place of sleeping.
    bool Esperar(std::chrono::milliseconds tempo);

private:
    bool Ler();

    std::function<void(int)> aoReceber_;
    int fd_ = -1;
    QSocketNotifier* notificador_ = nullptr;
};

// Blocks SIGTERM and SIGINT in the calling thread, and so in every thread
// it starts afterwards; `main` calls it first of all. Child processes get a
// clean mask back where they are started.
void BloquearSinaisEncerramento();

}  // namespace monitor::qt
