#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A plain SMTP server on 127.0.0.1 (no TLS, no login) that answers as the
// test says: `respostas` maps a command ("EHLO", "HELO", "MAIL", "RCPT",
// "DATA" for the reply after the message's end) to the reply line it gets;
// a "RCPT:<box>" key answers that recipient alone, and an empty reply is
// none at all (the server keeps silent). Anything else is answered 250
// (354 to DATA). Each connection is answered alike; a message taken is
// counted.
class ScriptedSmtpServer {
public:
    explicit ScriptedSmtpServer(std::map<std::string, std::string> respostas);
    ~ScriptedSmtpServer();
    ScriptedSmtpServer(const ScriptedSmtpServer&) = delete;
    ScriptedSmtpServer& operator=(const ScriptedSmtpServer&) = delete;

    int port() const { return port_; }
    // The messages the server took (250 after their data).
    int Accepted() const { return aceitas_; }
    // The recipients of the messages taken, in order.
    std::vector<std::string> Recipients() const;

private:
    void Atender(int cliente);
    std::string Resposta(const std::string& chave, const std::string& padrao) const;

    std::map<std::string, std::string> respostas_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<int> aceitas_{0};
    std::atomic<bool> parar_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> destinatarios_;
    std::thread thread_;
};

}  // namespace testsupport
