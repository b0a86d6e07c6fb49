// ctest-label: monitor-startup
// The end signals (SIGTERM, SIGINT) when their descriptor cannot be made:
// they must not stay blocked, and so unanswered, for the process's life.
#include "monitor/qt/sinais_encerramento.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

bool Bloqueado(int sinal) {
    sigset_t mascara;
    sigemptyset(&mascara);
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mascara);
    return sigismember(&mascara, sinal) == 1;
}

// No descriptor can be opened for the life of the object: the limit is
// put at the lowest free descriptor.
class SemDescritores {
public:
    SemDescritores() {
        ::getrlimit(RLIMIT_NOFILE, &anterior_);
        const int livre = ::dup(0);
        ::close(livre);
        rlimit limite = anterior_;
        limite.rlim_cur = static_cast<rlim_t>(livre);
        ::setrlimit(RLIMIT_NOFILE, &limite);
    }
    ~SemDescritores() { ::setrlimit(RLIMIT_NOFILE, &anterior_); }

private:
    rlimit anterior_{};
};

TEST(SinaisEncerramento, WithoutTheirDescriptorTheEndSignalsAreNotLeftBlocked) {
    // As main does first of all.
    monitor::qt::BloquearSinaisEncerramento();
    ASSERT_TRUE(Bloqueado(SIGTERM));
    // Once with descriptors: the sanitizers' first checks of the object
    // open descriptors of their own.
    { monitor::qt::TSinaisEncerramento aquecimento([](int) {}); }
    {
        SemDescritores semDescritores;
        monitor::qt::TSinaisEncerramento sinais([](int) {});
        EXPECT_FALSE(sinais.Esperar(std::chrono::milliseconds(1)));
    }
    // A SIGTERM now takes its default course (ends the process) instead of
    // waiting, pending, for a reader that does not exist.
    EXPECT_FALSE(Bloqueado(SIGTERM));
    EXPECT_FALSE(Bloqueado(SIGINT));
}

TEST(SinaisEncerramento, WithTheirDescriptorASignalIsReadInOrder) {
    monitor::qt::BloquearSinaisEncerramento();
    int recebido = 0;
    monitor::qt::TSinaisEncerramento sinais([&recebido](int sinal) { recebido = sinal; });
    EXPECT_TRUE(Bloqueado(SIGTERM));
    ::kill(::getpid(), SIGTERM);
    EXPECT_TRUE(sinais.Esperar(std::chrono::seconds(5)));
    EXPECT_EQ(recebido, SIGTERM);
}

}  // namespace
