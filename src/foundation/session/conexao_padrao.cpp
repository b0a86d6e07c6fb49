/*
 * Picks the connection to work on, asking TConexao for one only on null.
 */
#include "foundation/session/conexao_padrao.h"

#include "foundation/database/conexao.h"

namespace foundation {

SqlConnection& ConexaoOuCompartilhada(SqlConnection* conexao) {
    return conexao ? *conexao : TConexao::getInstancia().getConexaoBanco();
}

}  // namespace foundation
