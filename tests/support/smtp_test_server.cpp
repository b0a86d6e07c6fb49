/*
 * Starts helper programs and loopback servers for mail tests. The main server is a separate Python
 * process: the constructor makes a certificate, picks a port, spawns the script and waits for its
 * "ready" file, and the destructor terminates and reaps it. Accepted messages are read back as
 * files from the output folder. The silent server is a thread in this process that accepts
 * connections and holds them open. The other functions decode attachments and point the mail
 * settings at the test server.
 */
#include "support/smtp_test_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "foundation/mail/config_email.h"
#include "foundation/mail/smtp.h"

// Declared here because POSIX leaves it to the program; it hands the test's environment to the
// children.
extern char** environ;

namespace testsupport {
namespace fs = std::filesystem;

namespace {

// Looks argv[0] up in PATH, so argv must not be empty. Returns the pid, or -1 when the start
// fails; the caller must wait for the pid, or the ended child stays a zombie.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& log) {
    // posix_spawnp wants writable char pointers, so they point into this copy, which lives until
    // the call returns.
    std::vector<std::string> args = argv;
    std::vector<char*> c;
    for (auto& a : args) c.push_back(a.data());
    c.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = log.empty() ? "/dev/null" : log.string();
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The actions run in order: this must follow the opening of 1, so that stderr goes to the log
    // and not to the inherited stdout.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, c[0], &actions, nullptr, c.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Blocks until the child ends, retrying when a signal interrupts the wait. A child killed by a
// signal gives 128 plus its number, as in a shell: SIGKILL (9) gives 137.
int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Listens on loopback and stores the real port in `port`, which matters when 0 asked the kernel to
// choose. The caller owns the returned descriptor.
int Listen(int port_or_zero, int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int one = 1;
    // Lets the port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port_or_zero));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen failed");
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

int FreeLoopbackPort() {
    int port = 0;
    int fd = Listen(0, port);
    ::close(fd);
    return port;
}

int RunProgram(const std::vector<std::string>& argv, const fs::path& log) {
    pid_t pid = Spawn(argv, log);
    return pid < 0 ? -1 : Wait(pid);
}

std::string SystemPython() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

SmtpTestServer::SmtpTestServer(std::string user, std::string password, bool starttls, fs::path out)
    : out_(out.empty() ? dir_.path() / "out" : std::move(out)), user_(std::move(user)), password_(std::move(password)) {
    const fs::path log = dir_ / "server.log";
    int rc = RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                         "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout",
                         (dir_ / "key.pem").string(), "-out", (dir_ / "cert.pem").string()},
                        dir_ / "openssl.log");
    if (rc != 0) throw std::runtime_error("openssl could not make the test certificate");
    fs::create_directories(out_);
    // A leftover file would end the wait below at once, before the new server is up.
    fs::remove(out_ / "ready");  // a server started before on the folder
    const std::string script = std::string(NFCE_SOURCE_DIR) + "/tests/support/smtp_server.py";
    // The port is released before the script binds it, so another process may take it in between;
    // each of the three attempts picks a new one.
    for (int attempt = 0; attempt < 3 && pid_ < 0; ++attempt) {
        port_ = FreeLoopbackPort();
        std::vector<std::string> argv = {SystemPython(), script, "--port", std::to_string(port_), "--cert",
                                         (dir_ / "cert.pem").string(), "--key", (dir_ / "key.pem").string(),
                                         "--user", user_, "--password", password_, "--out", out_.string()};
        if (!starttls) argv.push_back("--no-starttls");
        pid_t pid = Spawn(argv, log);
        // A program that cannot be started would fail on another port too, so there is no retry.
        if (pid < 0) break;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        bool ready = false, died = false;
        while (!ready && !died && std::chrono::steady_clock::now() < deadline) {
            ready = fs::exists(out_ / "ready");
            int status;
            // WNOHANG looks without blocking and also reaps a child that has ended, so only one
            // still running after the deadline needs the kill and Wait below.
            died = !ready && waitpid(pid, &status, WNOHANG) == pid;
            if (!ready && !died) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (ready) {
            // Set only for a server that is ready: this ends the attempts and gives the destructor
            // a process to stop.
            pid_ = pid;
        } else if (!died) {
            ::kill(pid, SIGKILL);
            Wait(pid);
        }
    }
    if (pid_ < 0) {
        std::ifstream in(log);
        // The log lies in dir_, which is deleted when this constructor throws, so its text travels
        // in the exception.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        throw std::runtime_error("the test SMTP server did not start: " + text);
    }
}

SmtpTestServer::~SmtpTestServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // Waiting here also keeps dir_ in place until the process has ended, as members are
        // destroyed after this body.
        Wait(pid_);
    }
}

size_t SmtpTestServer::Accepted() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(out_))
        if (e.path().extension() == ".eml") ++n;
    return n;
}

std::string DecodificarBase64(const std::string& base64) {
    std::string saida(base64.size() * 3 / 4 + 3, '\0');
    // Expects whole groups of four characters. Invalid text gives an empty string, just as empty
    // input does.
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
    if (n < 0) return "";
    size_t enchimento = 0;
    // EVP_DecodeBlock counts the padding as decoded bytes, so it is taken off: "TWE=" gives n = 3,
    // less 1, which leaves "Ma".
    for (size_t i = base64.size(); i > 0 && base64[i - 1] == '='; --i) ++enchimento;
    saida.resize(static_cast<size_t>(n) - enchimento);
    return saida;
}

void UsarServidorSmtp(const SmtpTestServer& servidor) {
    foundation::mail::OpcoesSmtp opcoes;
    opcoes.tempo_limite_ms = 10000;
    // The certificate is self-signed, so it has to be its own CA for verification to succeed.
    opcoes.arquivo_ca = servidor.certificate().string();
    foundation::mail::DefinirOpcoesSmtp(opcoes);
    foundation::mail::GravarConfigEmail({"Loja", "monitor@loja.com.br", "127.0.0.1", std::to_string(servidor.port()),
                                         true, true, foundation::mail::kEnvioSmtp, servidor.user(),
                                         servidor.password()});
}

std::vector<nlohmann::json> SmtpTestServer::Messages(size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<fs::path> files;
    for (;;) {
        files.clear();
        for (const auto& e : fs::directory_iterator(out_)) {
            if (e.path().extension() == ".json") files.push_back(e.path());
        }
        // With count 0 the first look is enough. After the time-out the result may hold fewer than
        // `count`, so the caller must check its size.
        if (files.size() >= count || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The directory iterator has no fixed order; sorting by path makes the result repeatable.
    std::sort(files.begin(), files.end());
    std::vector<nlohmann::json> messages;
    for (const auto& f : files) {
        std::ifstream in(f);
        messages.push_back(nlohmann::json::parse(in));
    }
    return messages;
}

SilentServer::SilentServer(std::function<void()> onConnection) : onConnection_(std::move(onConnection)) {
    // Listening starts before the thread does, so clients can connect once the constructor
    // returns.
    fd_ = Listen(0, port_);
    thread_ = std::thread([this] {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) continue;
                // Only this thread touches clients_ until the destructor has joined it, so no lock
                // is needed.
                clients_.push_back(c);  // kept open, never answered
                // Counted before the callback, which therefore already sees this connection in
                // connections().
                ++connections_;
                if (onConnection_) onConnection_();
            }
        }
    });
}

SilentServer::~SilentServer() {
    stop_ = true;
    // A callback still running holds up this join.
    thread_.join();
    for (int c : clients_) ::close(c);
    ::close(fd_);
}

}  // namespace testsupport
