#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include "support/temp_dir.h"

namespace testsupport {

// A TCP port on 127.0.0.1 that was free a moment ago (bound to port 0, then released).
int FreeLoopbackPort();

// Runs a program (no shell) and waits for it; its output goes to `log`
// (or nowhere). Returns the exit status, -1 when it could not start.
int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& log = {});

// The Python interpreter that has the Debian python3 modules (aiosmtpd).
std::string SystemPython();

// A loopback SMTP server (aiosmtpd, tests/support/smtp_server.py) that
// requires STARTTLS and AUTH, with a throw-away certificate for
// "localhost" and 127.0.0.1 made by openssl (starttls false: a server that
// offers no STARTTLS). It saves every message it accepts; Messages() gives
// them parsed (see the script) in `out`, a folder of its own when empty.
// Stops with the object.
class SmtpTestServer {
public:
    SmtpTestServer(std::string user, std::string password, bool starttls = true, std::filesystem::path out = {});
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return port_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // The server's certificate, to trust as a CA.
    std::filesystem::path certificate() const { return dir_ / "cert.pem"; }
    // The messages accepted so far (in a folder given: with those already
    // there), counted at once: a message is on disk
    // before the server answers its data, so a send that has returned is
    // counted (a test that expects none needs no wait).
    size_t Accepted() const;
    // Waits until at least `count` messages arrived (or the time-out), then gives all of them.
    std::vector<nlohmann::json> Messages(size_t count = 0,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    TempDir dir_;
    std::filesystem::path out_;
    std::string user_, password_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// The bytes of an attachment, which Messages() gives in base64.
std::string DecodificarBase64(const std::string& base64);

// The shop's e-mail settings (ConfigMail.ini of the program folder) sending
// through `servidor` with its account, its certificate trusted. A test
// puts the SMTP options back with foundation::mail::DefinirOpcoesSmtp({}).
void UsarServidorSmtp(const SmtpTestServer& servidor);

// A server that accepts connections on 127.0.0.1 and never says a word.
// `onConnection`, when given, runs on the server's thread at each
// connection it accepts.
class SilentServer {
public:
    explicit SilentServer(std::function<void()> onConnection = {});
    ~SilentServer();
    int port() const { return port_; }
    // The connections accepted so far.
    int connections() const { return connections_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::function<void()> onConnection_;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::vector<int> clients_;
    std::thread thread_;
};

}  // namespace testsupport
