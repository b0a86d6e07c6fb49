#include "foundation/session/conexao_padrao.h"

#include "foundation/util/errors.h"

namespace foundation {

SqlConnection& ConexaoOuCompartilhada(SqlConnection* conexao) {
    if (conexao) return *conexao;
    // TODO(params): the shared connection of TConexao once it is in main.
    throw Erro("Conexão compartilhada com o banco de dados não disponível.");
}

}  // namespace foundation
