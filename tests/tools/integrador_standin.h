#pragma once
// Runs the Integrador stand-in (tools/integrador-standin) for a test: in the
// background, answering the commands written into its input folder until
// the object ends, or once and waited for.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testtools {

class IntegradorStandin {
public:
    static std::string Programa() { return NFCE_BINARY_DIR "/tools/integrador-standin/integrador-standin"; }

    // Starts it on the two folders with the scenario file (may be empty).
    IntegradorStandin(const std::filesystem::path& entrada, const std::filesystem::path& saida,
                      const std::filesystem::path& cenario, bool umaVez = false) {
        std::vector<std::string> args = {Programa(), entrada.string(), saida.string()};
        if (!cenario.empty()) args.insert(args.end(), {"--cenario", cenario.string()});
        if (umaVez) args.push_back("--uma-vez");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, args[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    }
    ~IntegradorStandin() {
        if (pid_ > 0 && !terminou_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Iniciado() const { return pid_ > 0; }

    // Waits up to `ms` for it to end; its exit status, or -1 when it did not end.
    int Aguardar(int ms = 10000) {
        int status = 0;
        for (int i = 0; i < ms / 50; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                terminou_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

private:
    pid_t pid_ = 0;
    bool terminou_ = false;
};

}  // namespace testtools
