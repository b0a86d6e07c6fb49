#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/rest/rest_dto.h"
#include "foundation/rest/rest_executor.h"

namespace foundation {

// Builds a request step by step:
//   TRESTBuilder().comMetodo(2).comUrlBase(url).comRota("/rotina").comCorpo(json).construir()
// A new builder has no method, no body, the route "/" and the user agent
// "curl". Every text is trimmed.
class TRESTBuilder {
public:
    TRESTBuilder& comUrlBase(const std::string& texto);
    TRESTBuilder& comRota(const std::string& texto);
    TRESTBuilder& comCabecalho(const std::string& texto);
    TRESTBuilder& comCorpo(const std::string& texto);  // also marks a text body
    TRESTBuilder& comMetodo(uint8_t codigo);

    // A new executor for the request; raises when the request is incomplete.
    std::unique_ptr<TRESTExecutor> construir() const;

    const TRESTRequestDTO& requisicao() const { return requisicao_; }

private:
    TRESTRequestDTO requisicao_;
};

}  // namespace foundation
