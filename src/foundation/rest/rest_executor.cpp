/*
 * Validates its own copy of a request at construction and later sends it through the shared
 * library binding.
 */
#include "foundation/rest/rest_executor.h"

#include "foundation/rest/rest_bo.h"
#include "foundation/util/errors.h"

namespace foundation {

TRESTExecutor::TRESTExecutor(const TRESTRequestDTO& requisicao) : requisicao_(requisicao) {
    if (requisicao_.UrlBase.empty()) throw Erro("URL base da requisição não foi informada.");
    if (requisicao_.Rota.empty()) throw Erro("Rota da requisição não foi informado.");
    if (requisicao_.Metodo == 0) throw Erro("Tipo da requisição não foi informado.");
}

void TRESTExecutor::executa() {
    // A local takes the answer, so when loading raises, resposta_ and executado_ keep their
    // earlier values.
    TRESTResponseDTO resposta{};
    TRESTBO::getInstancia().executa(requisicao_, resposta);
    resposta_ = resposta;
    executado_ = true;
}

}  // namespace foundation
