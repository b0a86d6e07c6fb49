#pragma once
#include "foundation/database/sql_connection.h"

// Transaction helpers of the data-access code. Callers open a transaction
// with IniciarTransacao, do their writes, call ConfirmarTransacao and, when
// something fails, DesfazerTransacao, always with the same identifier.
//
// The transaction is the connection's own: two connections never share
// one, and a write on one connection can never be committed or rolled
// back by another. A connection has at most one transaction, so a start
// while one is active joins it, whatever the identifier. The identifier
// is accepted for the callers' sake.
namespace foundation {

// Starts a transaction on the connection unless one is active.
template <class Conexao = SqlConnection>
void IniciarTransacao(Conexao& conexao, int /*idTransacao*/) {
    if (!conexao.InTransaction()) conexao.StartTransaction();
}

// Commits the connection's transaction when one is active.
template <class Conexao = SqlConnection>
void ConfirmarTransacao(Conexao& conexao, int /*idTransacao*/) {
    if (conexao.InTransaction()) conexao.Commit();
}

// Rolls back the connection's transaction when one is active.
template <class Conexao = SqlConnection>
void DesfazerTransacao(Conexao& conexao, int /*idTransacao*/) {
    if (conexao.InTransaction()) conexao.Rollback();
}

}  // namespace foundation
