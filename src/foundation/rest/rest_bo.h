#pragma once
#include "foundation/rest/rest_dto.h"

namespace foundation {

// Binding of the family's REST library, loaded by name at run time
// ("libQuorvixREST.so": first from the program folder, then wherever the
// system's loader finds libraries).
class TRESTBO {
public:
    // Loads the library; raises "Erro ao carregar a biblioteca
    // QuorvixREST.dll." when it cannot be loaded.
    TRESTBO();
    ~TRESTBO();
    TRESTBO(const TRESTBO&) = delete;
    TRESTBO& operator=(const TRESTBO&) = delete;

    // The single binding, loaded on first use. A failed load raises and
    // leaves no instance, so the next call tries again.
    static TRESTBO& getInstancia();

    // Loads the library and looks up its functions, when not yet loaded.
    void carregaBiblioteca();

    // Calls the library's "Request" with the response's address and the
    // request record. Raises when the library has no such function.
    void executa(const TRESTRequestDTO& requisicao, TRESTResponseDTO& resposta);

private:
    void* biblioteca_ = nullptr;
    TRESTRequestFn request_ = nullptr;
    void* geraSha256_ = nullptr;  // looked up, never called
};

}  // namespace foundation
