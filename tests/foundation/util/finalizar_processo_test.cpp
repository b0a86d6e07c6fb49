// ctest-label: utils
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"
#include "support/temp_dir.h"

// Starts throwaway copies of /bin/sleep as real child processes and checks which names make
// TFuncoes::FinalizarProcessoPorNome end them. Each child is started, awaited until /proc shows
// that it runs the copy, and only then looked up by name. Its end is then read with waitpid, which
// works because the test process is the parent. A child that survives a case has to be killed and
// reaped before the next one starts, or the next call could find it.
extern char** environ;

using namespace foundation;
namespace fs = std::filesystem;

namespace {

// A copy of /bin/sleep under a name no other process has.
class ProgramaDescartavel {
public:
    ProgramaDescartavel() {
        // The process id keeps test runs going on at the same time from ending each other's
        // children.
        nome_ = "nfce_dorme_" + std::to_string(getpid());
        caminho_ = dir_.path() / nome_;
        fs::copy_file("/bin/sleep", caminho_);
        // A child started under another user id opens the copy after giving up root, so others
        // need read and execute rights on the folder.
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    }
    const std::string& nome() const { return nome_; }
    std::string caminho() const { return caminho_.string(); }

    // Starts it; with `usuario` >= 0 (needs root) under that user id.
    pid_t Iniciar(int usuario = -1) const {
        const std::string programa = caminho();
        // The first argument differs from the file name, so a child cannot be found by its
        // argv[0].
        char arg0[] = "dorme";
        char arg1[] = "30";
        char* argv[] = {arg0, arg1, nullptr};
        pid_t pid = -1;
        if (usuario < 0) {
            if (posix_spawn(&pid, programa.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
        } else {
            pid = fork();
            if (pid == 0) {
                // The group has to change first, because after setuid the process no longer has
                // the right to change it. The child leaves with _exit so that it never runs the
                // parent's test code or exit handlers.
                if (setgid(static_cast<gid_t>(usuario)) != 0 || setuid(static_cast<uid_t>(usuario)) != 0) _exit(127);
                execv(programa.c_str(), argv);
                _exit(127);
            }
        }
        // Wait until the child runs the copy (after exec).
        for (int i = 0; i < 200; ++i) {
            std::error_code ec;
            // Between fork and exec the link still names the test binary, so an early look-up by
            // name would miss the child. The wait gives up after 200 rounds of 10 ms, about 2
            // seconds, and the pid is returned all the same.
            if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string() == programa) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return pid;
    }

private:
    testsupport::TempDir dir_;
    std::string nome_;
    fs::path caminho_;
};

// The child's end: killed by a signal (true) or still running (false).
bool TerminouPorSinal(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        // WNOHANG returns 0 while the child runs. Once it has ended, this call also reaps it, so
        // the pid must not be used after a true result. The limit of about 3 seconds stays far
        // below the 30 seconds of sleep, so a child does not finish by itself meanwhile.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFSIGNALED(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(FinalizarProcessoPorNome, EndsTheProcessesOfThatExecutableName) {
    ProgramaDescartavel programa;
    struct {
        std::string nome;
        bool encontra;
    } casos[] = {
        {programa.nome(), true},
        {UpperCase(programa.nome()), true},  // without regard to case
        {programa.caminho(), true},          // the full path
        {programa.nome() + ".exe", true},    // the Windows name of the same program
        {programa.nome() + "x", false},
        {Copy(programa.nome(), 1, 10), false},
        {"", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case gets a new child, since a matching name ends the one before.
        const pid_t filho = programa.Iniciar();
        ASSERT_GT(filho, 0);
        EXPECT_EQ(TFuncoes::FinalizarProcessoPorNome(c.nome), c.encontra);
        if (c.encontra) {
            EXPECT_TRUE(TerminouPorSinal(filho));
        } else {
            EXPECT_EQ(kill(filho, 0), 0) << "must still run";
            kill(filho, SIGKILL);
            waitpid(filho, nullptr, 0);
        }
    }

    // Every matching process ends, also through the form without a result.
    const pid_t a = programa.Iniciar();
    const pid_t b = programa.Iniciar();
    TFuncoes::FinalizarProcesso(programa.nome());
    EXPECT_TRUE(TerminouPorSinal(a));
    EXPECT_TRUE(TerminouPorSinal(b));
}

TEST(FinalizarProcessoPorNome, LeavesOtherUsersProcessesAlone) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    ProgramaDescartavel programa;
    const pid_t alheio = programa.Iniciar(65534);
    ASSERT_GT(alheio, 0);
    const pid_t proprio = programa.Iniciar();
    EXPECT_TRUE(TFuncoes::FinalizarProcessoPorNome(programa.nome()));
    EXPECT_TRUE(TerminouPorSinal(proprio));
    EXPECT_EQ(kill(alheio, 0), 0) << "another user's process must still run";
    // The test's own child was reaped above, so the other user's process is the one match left.
    // The result is false although root would be allowed to signal it.
    EXPECT_FALSE(TFuncoes::FinalizarProcessoPorNome(programa.nome()));
    kill(alheio, SIGKILL);
    waitpid(alheio, nullptr, 0);
}
