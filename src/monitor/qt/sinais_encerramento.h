#pragma once
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace monitor::qt {

// SIGTERM and SIGINT (a logout, a service manager, `kill`, Ctrl+C) brought
// into the Qt event loop: the handler only writes the signal's number to a
// pipe, and the event loop reads it and calls `aoReceber` on the main
// thread, where the program can end in order. The database client library
// sets handlers of its own for both signals when it starts: `Instalar`
// puts ours back and is called again once the database is attached.
class TSinaisEncerramento : public QObject {
    Q_OBJECT
public:
    explicit TSinaisEncerramento(std::function<void(int sinal)> aoReceber, QObject* pai = nullptr);
    ~TSinaisEncerramento() override;

    void Instalar();

private:
    void Ler();

    std::function<void(int)> aoReceber_;
    QSocketNotifier* notificador_ = nullptr;
};

}  // namespace monitor::qt
