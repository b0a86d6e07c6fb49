#pragma once
#include "foundation/rest/rest_dto.h"

namespace foundation {

// Runs one checked request through the REST library.
class TRESTExecutor {
public:
    // Checks the request, in this order: "URL base da requisição não foi
    // informada.", "Rota da requisição não foi informado.", "Tipo da
    // requisição não foi informado.". The library is not touched here.
    explicit TRESTExecutor(const TRESTRequestDTO& requisicao);

    // Runs the request (loading the library on first use) and keeps the
    // response.
    void executa();

    const TRESTRequestDTO& requisicao() const { return requisicao_; }
    const TRESTResponseDTO& resposta() const { return resposta_; }
    bool executado() const { return executado_; }

private:
    TRESTRequestDTO requisicao_;
    TRESTResponseDTO resposta_{};
    bool executado_ = false;
};

}  // namespace foundation
