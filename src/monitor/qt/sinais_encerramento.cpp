#include "monitor/qt/sinais_encerramento.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace monitor::qt {

namespace {

// The pipe of the one instance: the handler may touch nothing else.
volatile sig_atomic_t g_escrita = -1;
int g_leitura = -1;

void AoReceberSinal(int sinal) {
    const int salvo = errno;
    const unsigned char byte = static_cast<unsigned char>(sinal);
    if (g_escrita >= 0) {
        const ssize_t escrito = ::write(g_escrita, &byte, 1);
        (void)escrito;  // a full pipe already holds a request to end
    }
    errno = salvo;
}

}  // namespace

TSinaisEncerramento::TSinaisEncerramento(std::function<void(int)> aoReceber, QObject* pai)
    : QObject(pai), aoReceber_(std::move(aoReceber)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_leitura = fds[0];
    g_escrita = fds[1];
    notificador_ = new QSocketNotifier(g_leitura, QSocketNotifier::Read, this);
    connect(notificador_, &QSocketNotifier::activated, this, [this] { Ler(); });
    Instalar();
}

TSinaisEncerramento::~TSinaisEncerramento() {
    struct sigaction padrao {};
    padrao.sa_handler = SIG_DFL;
    sigemptyset(&padrao.sa_mask);
    if (g_escrita >= 0) {
        ::sigaction(SIGTERM, &padrao, nullptr);
        ::sigaction(SIGINT, &padrao, nullptr);
        const int escrita = g_escrita;
        g_escrita = -1;
        ::close(escrita);
    }
    delete notificador_;
    notificador_ = nullptr;
    if (g_leitura >= 0) ::close(g_leitura);
    g_leitura = -1;
}

void TSinaisEncerramento::Instalar() {
    if (g_escrita < 0) return;
    struct sigaction acao {};
    acao.sa_handler = AoReceberSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &acao, nullptr);
    ::sigaction(SIGINT, &acao, nullptr);
}

void TSinaisEncerramento::Ler() {
    unsigned char byte = 0;
    int ultimo = 0;
    while (::read(g_leitura, &byte, 1) == 1) ultimo = byte;
    if (ultimo != 0 && aoReceber_) aoReceber_(ultimo);
}

}  // namespace monitor::qt
