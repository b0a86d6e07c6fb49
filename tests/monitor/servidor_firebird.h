/*
 * Builds a private Firebird root inside a temporary folder, creates its security database with
 * isql-fb, then runs the server program as a child process. The constructor just prepares files;
 * nothing listens until Iniciar forks the child and waits for its port to answer. Parar ends and
 * reaps the child, after which Iniciar can start another on the same port and folder. The isql-fb
 * command and the child receive the same three environment variables, so both work on the private
 * root.
 */
#pragma once
// A Firebird server of the test's own on loopback: the installed server
// program (firebird3.0-server) run as the current user on a free port, with
// a private configuration folder, lock folder and security database in
// which SYSDBA has the monitor's password. Stopped with the object.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "monitor/conexao/conexao_monitor.h"
#include "support/smtp_test_server.h"
#include "support/temp_dir.h"

namespace testmonitor {

class ServidorFirebird {
public:
    static constexpr const char* kPrograma = "/usr/sbin/firebird";
    static constexpr const char* kBiblioteca = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

    ServidorFirebird() : porta_(testsupport::FreeLoopbackPort()) {
        namespace fs = std::filesystem;
        if (!fs::exists(kPrograma))
            throw std::runtime_error(std::string(kPrograma) + " is missing: install firebird3.0-server (scripts/setup)");
        const fs::path raiz = raiz_.path();
        fs::create_directories(raiz / "lock");
        fs::create_directories(raiz / "tmp");
        // The character sets' library is loaded from a real folder of the
        // root (a linked folder leaves WIN1252 "not installed").
        fs::create_directories(raiz / "intl");
        fs::copy_file(fs::path(kBiblioteca) / "intl" / "libfbintl.so", raiz / "intl" / "libfbintl.so");
        fs::copy_file(fs::canonical(fs::path(kBiblioteca) / "intl" / "fbintl.conf"), raiz / "intl" / "fbintl.conf");
        // These are linked rather than copied, and an item the installation lacks is passed over.
        for (const char* item : {"plugins", "firebird.msg", "UDF", "lib", "plugins.conf"})
            if (fs::exists(fs::path(kBiblioteca) / item)) fs::create_symlink(fs::path(kBiblioteca) / item, raiz / item);
        // exists follows links, so a dangling plugins.conf in the library folder counts as absent
        // and the one under /etc is linked instead.
        if (!fs::exists(raiz / "plugins.conf") && fs::exists("/etc/firebird/3.0/plugins.conf"))
            fs::create_symlink("/etc/firebird/3.0/plugins.conf", raiz / "plugins.conf");
        testsupport::WriteFile(raiz / "firebird.conf",
                               "RemoteServicePort = " + std::to_string(porta_) +
                                   "\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = " + (raiz / "security3.fdb").string() +
                                   "\nAuthServer = Srp\nAuthClient = Srp\nUserManager = Srp\nWireCrypt = Enabled\n");
        // The alias has to name the same file as SecurityDatabase in firebird.conf, or the two
        // settings would point at different user lists.
        testsupport::WriteFile(raiz / "databases.conf", "security.db = " + (raiz / "security3.fdb").string() + "\n");
        // The database path has no host part, so isql-fb opens the file itself; no server is
        // running yet to ask.
        testsupport::WriteFile(raiz / "security.sql", "create database '" + (raiz / "security3.fdb").string() +
                                                          "' user SYSDBA;\ncreate user SYSDBA password '" +
                                                          monitor::kSenhaPadraoMonitor +
                                                          "' using plugin Srp;\ncommit;\nexit;\n");
        // The command's output goes to a log in the root so the exception below can quote the
        // reason for a failure.
        const std::string comando = Ambiente() + " isql-fb -q -i '" + (raiz / "security.sql").string() + "' > '" +
                                    (raiz / "security.log").string() + "' 2>&1";
        if (std::system(comando.c_str()) != 0)
            throw std::runtime_error("the server's security database could not be made: " +
                                     testsupport::ReadFile(raiz / "security.log"));
    }
    ~ServidorFirebird() { Parar(); }

    int porta() const { return porta_; }
    const std::filesystem::path& pasta() const { return raiz_.path(); }
    // The connection string of a database file through this server.
    std::string Caminho(const std::filesystem::path& banco) const {
        // With port 40123 and /tmp/a.fdb this gives "localhost/40123:/tmp/a.fdb".
        return "localhost/" + std::to_string(porta_) + ":" + banco.string();
    }

    void Iniciar() {
        // A second call while a child is held does nothing, so callers need not check Ativo first.
        if (pid_ > 0) return;
        const std::string raiz = raiz_.path().string();
        pid_ = ::fork();
        // The variables are set in the child, after the fork, so the test process keeps its own
        // environment. If execl fails, _exit leaves without running the parent's exit handlers or
        // flushing its buffers a second time.
        if (pid_ == 0) {
            ::setenv("FIREBIRD", raiz.c_str(), 1);
            ::setenv("FIREBIRD_LOCK", (raiz + "/lock").c_str(), 1);
            ::setenv("FIREBIRD_TMP", (raiz + "/tmp").c_str(), 1);
            const int nulo = ::open("/dev/null", O_RDWR);
            ::dup2(nulo, 0);
            ::dup2(nulo, 1);
            ::dup2(nulo, 2);
            const std::string porta = std::to_string(porta_);
            ::execl(kPrograma, kPrograma, "-p", porta.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready once it accepts connections.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limite) {
            if (AceitaConexoes()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // pid_ stays set here, so the destructor still ends the child after a failed start.
        throw std::runtime_error("the Firebird server did not start");
    }

    void Parar() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Up to 100 waits of 50 ms give the server about 5 seconds to close its databases before
        // SIGKILL. With WNOHANG, waitpid returns 0 while the child still runs and its pid once it
        // has been reaped.
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // True from a fork by Iniciar until Parar; the process itself is not probed.
    bool Ativo() const { return pid_ > 0; }

private:
    // Shell form of the variables Iniciar sets with setenv; the two must stay in step.
    std::string Ambiente() const {
        const std::string raiz = raiz_.path().string();
        return "FIREBIRD='" + raiz + "' FIREBIRD_LOCK='" + raiz + "/lock' FIREBIRD_TMP='" + raiz + "/tmp'";
    }
    bool AceitaConexoes() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_port = htons(static_cast<uint16_t>(porta_));
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // One connection attempt, closed at once; a refusal just means not ready yet.
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
        ::close(fd);
        return ok;
    }

    // The destructor's body runs before members are destroyed, so the server has stopped before
    // its folder object goes.
    testsupport::TempDir raiz_;
    int porta_;
    pid_t pid_ = -1;
};

}  // namespace testmonitor
