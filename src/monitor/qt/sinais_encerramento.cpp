#include "monitor/qt/sinais_encerramento.h"

#include <QSocketNotifier>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace monitor::qt {

namespace {

sigset_t SinaisEncerramento() {
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    return sinais;
}

}  // namespace

void BloquearSinaisEncerramento() {
    const sigset_t sinais = SinaisEncerramento();
    ::pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
}

TSinaisEncerramento::TSinaisEncerramento(std::function<void(int)> aoReceber, QObject* pai)
    : QObject(pai), aoReceber_(std::move(aoReceber)) {
    // Blocked here as well, for a caller that did not block them first: the
    // signalfd sees only signals that no handler takes.
    BloquearSinaisEncerramento();
    const sigset_t sinais = SinaisEncerramento();
    fd_ = ::signalfd(-1, &sinais, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        // Nobody could read them: blocked they would wait for good, and
        // the program could not be stopped but by SIGKILL. Unblocked they
        // end it at once, as they end any program.
        const int erro = errno;
        ::pthread_sigmask(SIG_UNBLOCK, &sinais, nullptr);
        std::fprintf(stderr,
                     "DavavorUVId: os sinais de encerramento não podem ser lidos (signalfd: %s); SIGTERM e SIGINT "
                     "encerram o programa de imediato.\n",
                     std::strerror(erro));
        return;
    }
    notificador_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notificador_, &QSocketNotifier::activated, this, [this] { Ler(); });
}

TSinaisEncerramento::~TSinaisEncerramento() {
    delete notificador_;
    notificador_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
}

bool TSinaisEncerramento::Esperar(std::chrono::milliseconds tempo) {
    if (fd_ < 0) {
        std::this_thread::sleep_for(tempo);
        return false;
    }
    pollfd espera{fd_, POLLIN, 0};
    int pronto = -1;
    do {
        pronto = ::poll(&espera, 1, static_cast<int>(tempo.count()));
    } while (pronto < 0 && errno == EINTR);
    return pronto > 0 && Ler();
}

bool TSinaisEncerramento::Ler() {
    signalfd_siginfo info{};
    int ultimo = 0;
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) ultimo = static_cast<int>(info.ssi_signo);
    if (ultimo == 0) return false;
    if (aoReceber_) aoReceber_(ultimo);
    return true;
}

}  // namespace monitor::qt
