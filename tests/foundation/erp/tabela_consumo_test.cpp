// ctest-label: erp
#include "foundation/erp/tabela_consumo.h"

#include <gtest/gtest.h>

#include "foundation/erp/pedido.h"

using namespace foundation;

// Checks the table of consumption classes, which is one shared list read by index from 0 to 24,
// the building of such a list by chained additions, and when an order counts as having no imported
// order.
TEST(TabelaConsumo, TheTwentyFiveClassesInOrder) {
    const TListaTabelaConsumo& t = TabelaConsumo();
    ASSERT_EQ(t.Quantidade(), 25);
    struct {
        int indice;
        const char* codigo;
        short tipo;
        double limite;
    } casos[] = {
        {0, "00", 2, 50},   {6, "06", 2, 1000},  {7, "07", 2, -1},  {8, "20", 12, 50},  {15, "27", 12, -1},
        {16, "80", 16, -1}, {17, "90", 1, 50},   {23, "96", 1, 1000}, {24, "97", 1, -1},
    };
    for (const auto& c : casos) {
        const TItemTabelaConsumo& item = t.Item(c.indice);
        EXPECT_EQ(item.Codigo, c.codigo) << c.indice;
        EXPECT_EQ(item.Tipo, c.tipo) << c.indice;
        EXPECT_DOUBLE_EQ(item.LimiteConsumo, c.limite) << c.indice;
    }
    EXPECT_EQ(&TabelaConsumo(), &t);
    EXPECT_THROW(t.Item(25), std::out_of_range);
}

TEST(TabelaConsumo, AdditionsChain) {
    TListaTabelaConsumo lista;
    // Adicionar has to return the list itself: if it returned a copy, the second item would be
    // lost and the count would be 1.
    lista.Adicionar(2, "00", 50).Adicionar(16, "80", -1);
    ASSERT_EQ(lista.Quantidade(), 2);
    EXPECT_EQ(lista.Item(1).Codigo, "80");
}

TEST(TPedido, NewOrderHasNoImportedOrder) {
    TPedido pedido;
    EXPECT_TRUE(pedido.SemPedidoImportado());
    ASSERT_NE(pedido.EnceFat, nullptr);
    EXPECT_EQ(pedido.EnceFat->Count(), 0);
    // Filling in the order code is enough to turn SemPedidoImportado false.
    pedido.CodPedido = "000123";
    EXPECT_FALSE(pedido.SemPedidoImportado());
}
