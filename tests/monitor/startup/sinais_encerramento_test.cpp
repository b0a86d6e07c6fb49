// ctest-label: monitor-startup
// The end signals (SIGTERM, SIGINT) when their descriptor cannot be made:
// they must not stay blocked, and so unanswered, for the process's life.
#include "monitor/qt/sinais_encerramento.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

bool Bloqueado(int sinal) {
    sigset_t mascara;
    sigemptyset(&mascara);
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mascara);
    return sigismember(&mascara, sinal) == 1;
}

// From here on every signalfd of this process fails as with no descriptor
// left (EMFILE); the rest of the system calls go through.
bool SemSignalfd() {
    sock_filter filtro[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_signalfd
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_signalfd4, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_signalfd, 1, 0),
#else
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_signalfd4, 1, 0),
#endif
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EMFILE & SECCOMP_RET_DATA)),
    };
    sock_fprog programa{static_cast<unsigned short>(std::size(filtro)), filtro};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programa) == 0;
}

TEST(SinaisEncerramento, WithoutTheirDescriptorTheEndSignalsAreNotLeftBlocked) {
    // In a child of its own: the filter cannot be taken off again.
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        if (!SemSignalfd()) ::_exit(10);
        // As main does first of all.
        monitor::qt::BloquearSinaisEncerramento();
        if (!Bloqueado(SIGTERM)) ::_exit(11);
        monitor::qt::TSinaisEncerramento sinais([](int) {});
        if (sinais.Esperar(std::chrono::milliseconds(1))) ::_exit(12);
        // A SIGTERM now takes its default course (ends the process)
        // instead of waiting, pending, for a reader that does not exist.
        ::_exit(Bloqueado(SIGTERM) || Bloqueado(SIGINT) ? 13 : 0);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado)) << estado;
    EXPECT_NE(WEXITSTATUS(estado), 10) << "the system takes no seccomp filter";
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "13: SIGTERM or SIGINT left blocked";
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
