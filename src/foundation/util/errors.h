#pragma once
#include <stdexcept>
#include <string>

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

}  // namespace foundation
