/*
 * Runs a small scripted SMTP server on a loopback port from one background thread. The thread
 * accepts one client at a time and stays in its dialogue until that ends, so a second client waits
 * in the listen backlog. A command is turned into a key for the reply map, with a default when the
 * test gave none. Recipients gather in a local list and move to the shared one, under the mutex,
 * only when the reply to the message data starts with 2. An atomic flag, tested between polls of
 * 50 ms, stops both loops.
 */
#include "support/scripted_smtp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "foundation/util/charset.h"

namespace testsupport {

namespace {

// The mailbox of "RCPT TO:<box>" (or of MAIL FROM), lower-cased.
std::string Caixa(const std::string& linha) {
    const size_t abre = linha.find('<');
    const size_t fecha = linha.find('>', abre);
    if (abre == std::string::npos || fecha == std::string::npos) return {};
    return foundation::AsciiLower(linha.substr(abre + 1, fecha - abre - 1));
}

}  // namespace

ScriptedSmtpServer::ScriptedSmtpServer(std::map<std::string, std::string> respostas)
    : respostas_(std::move(respostas)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    // sin_port is still 0 here, so the kernel picks a free port and getsockname reads it back.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("listen failed");
    port_ = ntohs(endereco.sin_port);
    // Started last, when the socket already listens and port_ is set: a client may connect as soon
    // as the constructor returns.
    thread_ = std::thread([this] {
        while (!parar_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int cliente = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (cliente < 0) continue;
            Atender(cliente);
            ::close(cliente);
        }
    });
}

ScriptedSmtpServer::~ScriptedSmtpServer() {
    // The join comes before the close, so the thread never polls a descriptor that is closed or
    // reused.
    parar_ = true;
    thread_.join();
    ::close(fd_);
}

std::vector<std::string> ScriptedSmtpServer::Recipients() const {
    std::lock_guard lock(mutex_);
    return destinatarios_;
}

std::string ScriptedSmtpServer::Resposta(const std::string& chave, const std::string& padrao) const {
    // The map does not change after construction, so the server thread reads it without the mutex.
    const auto it = respostas_.find(chave);
    return it == respostas_.end() ? padrao : it->second;
}

void ScriptedSmtpServer::Atender(int cliente) {
    // Bytes received but not yet consumed; kept between calls of ler, so commands that arrive
    // together are answered one by one.
    std::string recebido;
    const auto enviar = [cliente](const std::string& linha) {
        const std::string texto = linha + "\r\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would end the
        // test process.
        return ::send(cliente, texto.data(), texto.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(texto.size());
    };
    // The next line (without its CRLF); false once the client is gone or the server stops.
    const auto ler = [&](std::string& linha, const char* fim) {
        for (;;) {
            const size_t pos = recebido.find(fim);
            if (pos != std::string::npos) {
                linha = recebido.substr(0, pos);
                // With "NOOP\r\nQUIT\r\n" in the buffer, linha becomes "NOOP" and "QUIT\r\n" stays
                // for the next call.
                recebido.erase(0, pos + std::string(fim).size());
                return true;
            }
            if (parar_) return false;
            pollfd p{cliente, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(cliente, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            recebido.append(buffer, static_cast<size_t>(n));
        }
    };
    if (!enviar("220 127.0.0.1 ESMTP roteiro")) return;
    std::vector<std::string> destinatarios;
    std::string linha;
    while (ler(linha, "\r\n")) {
        const std::string comando = foundation::AsciiUpper(linha.substr(0, 4));
        std::string resposta;
        if (comando == "EHLO" || comando == "HELO") {
            resposta = Resposta(comando, "250 127.0.0.1");
        } else if (comando == "MAIL") {
            destinatarios.clear();
            resposta = Resposta("MAIL", "250 2.1.0 OK");
        } else if (comando == "RCPT") {
            const std::string caixa = Caixa(linha);
            // The reply for this box wins over the general "RCPT" one, which wins over the
            // default. Caixa lower-cases the box, so a "RCPT:" key must be in lower case to match.
            resposta = Resposta("RCPT:" + caixa, Resposta("RCPT", "250 2.1.5 OK"));
            if (resposta.rfind('2', 0) == 0) destinatarios.push_back(caixa);
        } else if (comando == "DATA") {
            if (!enviar("354 End data with <CR><LF>.<CR><LF>")) return;
            std::string mensagem;
            if (!ler(mensagem, "\r\n.\r\n")) return;
            resposta = Resposta("DATA", "250 2.0.0 OK");
            if (resposta.rfind('2', 0) == 0) {
                // List and counter are updated before the reply is sent, so a client that has read
                // its 250 finds both up to date.
                std::lock_guard lock(mutex_);
                destinatarios_.insert(destinatarios_.end(), destinatarios.begin(), destinatarios.end());
                ++aceitas_;
            }
        } else if (comando == "QUIT") {
            enviar("221 2.0.0 Bye");
            return;
        } else {
            resposta = "250 OK";  // RSET, NOOP
        }
        if (resposta.empty()) continue;  // silent: the client waits
        if (!enviar(resposta)) return;
    }
}

}  // namespace testsupport
