#pragma once
#include "devices/sat_mfe/logfuncoessat.h"

namespace foundation {
class SqlConnection;
}

namespace devices::sat_mfe {

// Writes LOGFUNCOESSAT rows on the connection given at construction (not owned).
class TLogfuncoessatDao {
public:
    explicit TLogfuncoessatDao(foundation::SqlConnection& conexao) : conexao_(&conexao) {}

    // One bound INSERT; true once the row is in. A refused insert raises
    // "Ocorreu um erro ao tentar inserir os dados da TLogfuncoessatDao.\rMotivo: "
    // + the engine's message.
    bool inserir(const TLogfuncoessat& log);

private:
    foundation::SqlConnection* conexao_;
};

}  // namespace devices::sat_mfe
