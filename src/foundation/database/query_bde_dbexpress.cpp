/*
 * Refuses a null connection before the query is built on it, by passing the pointer through
 * Checked in the initializer.
 */
#include "foundation/database/query_bde_dbexpress.h"

#include "foundation/util/errors.h"

namespace foundation {

SqlConnection& TQueryBdeDbExpress::Checked(SqlConnection* conexao) {
    if (!conexao) throw Erro("Objeto de conexão não informado");
    return *conexao;
}

TQueryBdeDbExpress::TQueryBdeDbExpress(SqlConnection* conexao) : query_(Checked(conexao)) {}

}  // namespace foundation
