/*
 * Splits recipient text into addresses, turns a message's fields into an xdg-email command line,
 * and runs that program. Enviar takes its arguments from Argumentos, which calls
 * SepararDestinatarios, and leaves the outcome in Resultado, which Enviado reads. The calling
 * thread blocks until the child ends.
 */
#include "foundation/mail/tmail.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include "foundation/util/errors.h"
#include "platform/atributos_processo_filho.h"

extern char** environ;

namespace foundation::mail {

std::vector<std::string> SepararDestinatarios(const std::string& texto) {
    std::vector<std::string> out;
    std::string atual;
    // Ends the current address; a blank one adds nothing, so "a; ,b" gives just "a" and "b".
    auto fechar = [&] {
        const char* brancos = " \t";
        size_t b = atual.find_first_not_of(brancos);
        if (b != std::string::npos) out.push_back(atual.substr(b, atual.find_last_not_of(brancos) - b + 1));
        atual.clear();
    };
    for (char c : texto) {
        if (c == '\r' || c == '\n' || c == ',' || c == ';') {
            fechar();
        } else {
            atual += c;
        }
    }
    fechar();
    return out;
}

std::vector<std::string> TMail::Argumentos() const {
    std::vector<std::string> args = {"--utf8", "--subject", Assunto, "--body", Mensagem};
    for (const auto& anexo : Anexos) {
        args.push_back("--attach");
        args.push_back(anexo);
    }
    for (const auto& d : SepararDestinatarios(Destinatarios)) args.push_back(d);
    return args;
}

void TMail::Enviar() {
    // Set first, so a throw below cannot leave an earlier send's 0 behind.
    Resultado = 26;
    std::vector<std::string> args = Argumentos();
    args.insert(args.begin(), "xdg-email");
    std::vector<char*> argv;
    // These pointers refer into args, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid;
    platform::AtributosProcessoFilho atributos;
    int erro = posix_spawnp(&pid, "xdg-email", nullptr, atributos.get(), argv.data(), environ);
    if (erro != 0) throw Erro("Não foi possível executar xdg-email: " + std::string(std::strerror(erro)));
    int status = 0;
    // A signal can interrupt the wait, so EINTR waits again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw Erro("Não foi possível aguardar xdg-email: " + std::string(std::strerror(errno)));
    }
    if (WIFEXITED(status)) {
        Resultado = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // A child killed by signal 9 gives 137.
        Resultado = 128 + WTERMSIG(status);
    }
}

}  // namespace foundation::mail
