#pragma once
namespace foundation {

class SqlConnection;

// The connection a service works on: the caller's, or the process's shared
// connection when the caller gave none.
SqlConnection& ConexaoOuCompartilhada(SqlConnection* conexao);

}  // namespace foundation
