// ctest-label: utils
#include "foundation/util/transacao.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace foundation;

namespace {

// Keeps the transaction state of one connection as SqlConnection does.
struct ConexaoFalsa {
    bool ativa = false;
    int inicios = 0, confirmacoes = 0, desfeitas = 0;
    bool InTransaction() const { return ativa; }
    void StartTransaction() {
        if (ativa) throw std::logic_error("transaction already active");
        ativa = true;
        ++inicios;
    }
    void Commit() {
        ativa = false;
        ++confirmacoes;
    }
    void Rollback() {
        ativa = false;
        ++desfeitas;
    }
};

}  // namespace

// Each connection has its own transaction: committing or rolling back on
// one never touches the other, even with the same identifier.
TEST(Transacao, EachConnectionKeepsItsOwnTransaction) {
    ConexaoFalsa a, b;
    IniciarTransacao(a, 1);
    IniciarTransacao(b, 1);
    ConfirmarTransacao(a, 1);
    EXPECT_FALSE(a.ativa);
    EXPECT_TRUE(b.ativa);
    DesfazerTransacao(b, 1);
    EXPECT_FALSE(b.ativa);
    EXPECT_EQ(a.confirmacoes, 1);
    EXPECT_EQ(a.desfeitas, 0);
    EXPECT_EQ(b.confirmacoes, 0);
    EXPECT_EQ(b.desfeitas, 1);
}

TEST(Transacao, StartJoinsAnActiveTransactionAndEndsDoNothingWithoutOne) {
    ConexaoFalsa c;
    IniciarTransacao(c, 1);
    IniciarTransacao(c, 1);
    IniciarTransacao(c, 2);
    EXPECT_EQ(c.inicios, 1);
    ConfirmarTransacao(c, 1);
    ConfirmarTransacao(c, 1);
    DesfazerTransacao(c, 1);
    EXPECT_EQ(c.confirmacoes, 1);
    EXPECT_EQ(c.desfeitas, 0);
}
