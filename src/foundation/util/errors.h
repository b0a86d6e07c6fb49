#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace foundation {

// The one exception type of the system: its text is the user-facing
// Portuguese message, shown or logged as it stands.
class Erro : public std::runtime_error {
public:
    explicit Erro(const std::string& mensagem) : std::runtime_error(mensagem) {}
};

// A service that wraps a failure: "prefix" + "\r" + the inner text.
inline Erro ErroComPrefixo(const std::string& prefixo, const std::string& interna) {
    return Erro(prefixo + "\r" + interna);
}

// The class name of an exception ("foundation::Erro"), for the failure
// texts that report it after the message.
inline std::string NomeClasseErro(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    char* nome = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string resultado = (status == 0 && nome) ? nome : mangled;
    std::free(nome);
    return resultado;
}

}  // namespace foundation
