// ctest-label: erp
// ctest-needs: firebird
#include "foundation/erp/cliente_dao.h"

#include <gtest/gtest.h>

#include "foundation/database/sql_connection.h"
#include "foundation/erp/vendedor.h"
#include "support/test_database.h"

using namespace foundation;

namespace {

// Sets the database path alone and leaves the other parameters at their defaults. The database
// object must already be constructed when this runs, which matters for the member order in the
// fixture below.
ConnectionParams ParamsOf(const testsupport::TestDatabase& db) {
    ConnectionParams p;
    p.database = db.path().string();
    return p;
}

// Customers beside the sample ones: a delivery address of their own, an
// unknown main city, a code with an apostrophe, NULL in every optional
// column, no complement.
const char* const kClientes =
    "INSERT INTO CLIENTE (CODCLIENTE, NOME, CODCIDADE, ESTADO, CODCIDADEENT, ESTADOENT, CONTRIBUINTEICMS)"
    " VALUES ('000010', 'ENTREGA EM BH', '3550308', 'SP', '3106200', 'MG', 1);\n"
    "INSERT INTO CLIENTE (CODCLIENTE, NOME, CODCIDADE, ESTADO, CODCIDADECOB, ESTADOCOB)"
    " VALUES ('000011', 'CIDADE DESCONHECIDA', '9999999', 'XX', '8888888', '');\n"
    "INSERT INTO CLIENTE (CODCLIENTE, NOME, CODCIDADE, ESTADO) VALUES ('D''AVILA', 'JOANA D''AVILA', '3550308', 'SP');\n"
    "INSERT INTO CLIENTE (CODCLIENTE) VALUES ('000012');\n"
    "INSERT INTO VENDEND (CODVENDEDOR, NOME, CODEMPRESA) VALUES ('002', 'SEM FILIAL', '77');\n"
    "INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('O''NEIL', 'VENDEDOR COM APOSTROFO');\n";

// GoogleTest builds a new fixture object for each test, so the tests share no DAO or connection
// object and can run in any order.
class ClienteDaoTest : public ::testing::Test {
protected:
    // The extra customers and sellers are inserted before conn_ is opened, so they are in place
    // for the first lookup of a test.
    void SetUp() override {
        db_.ExecuteScript(kClientes);
        conn_.Open();
    }
    // Must stay declared before conn_. Members are initialised in declaration order and conn_
    // takes its path from db_; they are destroyed in reverse, so the connection goes away before
    // the database it uses.
    testsupport::TestDatabase db_;
    SqlConnection conn_{ParamsOf(db_)};
};

TEST_F(ClienteDaoTest, CustomerWithComplementAndMainAddressInPlaceOfTheOthers) {
    // The DAO is a temporary that ends with this statement. The returned customer, with its
    // complement, cities and states, has to remain usable without it.
    auto c = TClienteDao(&conn_).buscaPorCodigo("000002");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Nome, "MARIA APARECIDA DOS SANTOS");
    EXPECT_EQ(c->Email, "maria.santos@example.com");
    EXPECT_EQ(c->ContribuinteICMS, 9);
    EXPECT_EQ(c->Dt_cadastro, DateTime::FromParts(2022, 6, 1));
    EXPECT_DOUBLE_EQ(c->Limitecredito, 1500);

    // ASSERT leaves the test here when the pointer is null; with EXPECT the next line would
    // dereference it.
    ASSERT_NE(c->Compclie, nullptr);
    EXPECT_EQ(c->Compclie->Endereconfe, "AV PAULISTA");
    EXPECT_EQ(c->Compclie->Bairronfe, "BELA VISTA");
    EXPECT_EQ(c->Compclie->Cepnfe, "01310-100");
    ASSERT_NE(c->Compclie->Cidadenfe, nullptr);
    EXPECT_EQ(c->Compclie->Cidadenfe->Cidade, "SAO PAULO");

    ASSERT_NE(c->Cidade, nullptr);
    EXPECT_EQ(c->Cidade->Codmunicipio, "3550308");
    ASSERT_NE(c->UF, nullptr);
    EXPECT_EQ(c->UF->Estado, "SP");
    // The delivery and billing cities must hold the same data as the main city in separate
    // objects. The pointer comparison guards that: with a shared record, a change to one address
    // would silently change the others.
    for (const TCidades* cidade : {c->Cidadeent.get(), c->Cidadecob.get()}) {
        ASSERT_NE(cidade, nullptr);
        EXPECT_NE(cidade, c->Cidade.get());  // a record of its own
        EXPECT_EQ(cidade->Cidade, "SAO PAULO");
    }
    for (const TEstados* uf : {c->UFent.get(), c->UFcob.get()}) {
        ASSERT_NE(uf, nullptr);
        EXPECT_NE(uf, c->UF.get());
        EXPECT_EQ(uf->Estado, "SP");
        EXPECT_DOUBLE_EQ(uf->AliqIcm, 18);
    }
}

TEST_F(ClienteDaoTest, Fallbacks) {
    TClienteDao dao(&conn_);
    // This customer has a delivery city and state but no billing ones, which shows that the two
    // addresses fall back independently of each other.
    auto entrega = dao.buscaPorCodigo("000010");
    ASSERT_NE(entrega, nullptr);
    EXPECT_EQ(entrega->Cidadeent->Cidade, "BELO HORIZONTE");
    EXPECT_EQ(entrega->UFent->Estado, "MG");
    EXPECT_EQ(entrega->Cidadecob->Cidade, "SAO PAULO");  // no billing address: the main one
    EXPECT_EQ(entrega->UFcob->Estado, "SP");
    // A customer without a complement row gets a null pointer, not an empty object, so callers
    // must test it before use.
    EXPECT_EQ(entrega->Compclie, nullptr);

    // Main city and state unknown: nothing to stand in for the others.
    auto desconhecida = dao.buscaPorCodigo("000011");
    // Unknown codes do not hide the customer: the record is returned, and just its links are null.
    ASSERT_NE(desconhecida, nullptr);
    EXPECT_EQ(desconhecida->Cidade, nullptr);
    EXPECT_EQ(desconhecida->Cidadeent, nullptr);
    // The billing city has a code of its own, 8888888, that is not found either. The fallback then
    // reaches the main city, which is null as well.
    EXPECT_EQ(desconhecida->Cidadecob, nullptr);
    EXPECT_EQ(desconhecida->UF, nullptr);
    EXPECT_EQ(desconhecida->UFent, nullptr);
    EXPECT_EQ(desconhecida->UFcob, nullptr);
}

TEST_F(ClienteDaoTest, CodesAreBoundNotPasted) {
    TClienteDao dao(&conn_);
    // The script doubles the apostrophe because it is an SQL literal; the DAO receives the plain
    // value D'AVILA and must find the row without any escaping by the caller.
    auto c = dao.buscaPorCodigo("D'AVILA");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Nome, "JOANA D'AVILA");
    // Pasted into a statement between quotes, this text would make the condition true for every
    // row and return some customer. As a bound value it is just a code that no row has.
    EXPECT_EQ(dao.buscaPorCodigo("X' OR '1'='1"), nullptr);
    EXPECT_EQ(dao.buscaPorCodigo("999999"), nullptr);
    EXPECT_EQ(dao.buscaPorCodigo(""), nullptr);
    // Longer than the column: no row, as with the code written into the statement.
    EXPECT_EQ(dao.buscaPorCodigo(std::string(40, '9')), nullptr);

    TVendedorDaoImpl vendedores(&conn_);
    auto v = vendedores.buscaPorCodigo("O'NEIL", false);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Nome, "VENDEDOR COM APOSTROFO");
    EXPECT_EQ(vendedores.buscaPorCodigo("0' OR '1'='1", false), nullptr);
}

// Keeps two starting states apart. A customer read from a row with NULL columns shows zeros and
// empty texts, so the constructor's defaults must not leak into it and pass for stored data.
TEST_F(ClienteDaoTest, ReadCustomerIsBareWhileANewOneHasDefaults) {
    auto c = TClienteDao(&conn_).buscaPorCodigo("000012");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Nome, "");
    EXPECT_EQ(c->ContribuinteICMS, 0);
    EXPECT_EQ(c->Caracteristica_Tributaria, 0);
    EXPECT_EQ(c->RegimeTributario, 0);
    EXPECT_EQ(c->Detalhe_Regime, 0);
    EXPECT_EQ(c->Dt_cadastro, DateTime());
    EXPECT_EQ(c->Compclie, nullptr);
    EXPECT_EQ(c->Cidade, nullptr);  // no city code, no city

    // Constructed without the DAO: the tax fields start at 1 and 99, and the linked objects exist
    // already, so code that fills in a new customer can write through them at once.
    TCliente novo;
    EXPECT_EQ(novo.ContribuinteICMS, 1);
    EXPECT_EQ(novo.Caracteristica_Tributaria, 99);
    EXPECT_EQ(novo.RegimeTributario, 99);
    EXPECT_EQ(novo.Detalhe_Regime, 99);
    EXPECT_NE(novo.Compclie, nullptr);
    EXPECT_NE(novo.Cidadeent, nullptr);
    EXPECT_NE(novo.UFcob, nullptr);
}

TEST_F(ClienteDaoTest, SellerWithItsBranch) {
    TVendedorDaoImpl dao(&conn_);
    // The second argument selects the column searched: false looks for the seller code, true for
    // the badge number.
    auto v = dao.buscaPorCodigo("001", false);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Nome, "JOAO PEREIRA");
    EXPECT_DOUBLE_EQ(v->Comissao, 2.5);
    ASSERT_NE(v->Filial, nullptr);
    EXPECT_EQ(v->Filial->Nomeempresa, "LOJA MODELO");

    auto porCracha = dao.buscaPorCodigo("2000000000017", true);
    ASSERT_NE(porCracha, nullptr);
    EXPECT_EQ(porCracha->Codvendedor, "001");
    // The badge number found a moment ago must not match as a seller code, so the search does not
    // try one column after the other.
    EXPECT_EQ(dao.buscaPorCodigo("2000000000017", false), nullptr);

    // Seller 002 points to branch 77. A branch that cannot be found leaves Filial null without
    // losing the seller, whereas a newly constructed TVendedor has a Filial object.
    auto semFilial = dao.buscaPorCodigo("002", false);
    ASSERT_NE(semFilial, nullptr);
    EXPECT_EQ(semFilial->Filial, nullptr);
    EXPECT_EQ(dao.buscaPorCodigo("999", false), nullptr);

    TVendedor novo;
    EXPECT_NE(novo.Filial, nullptr);
}

// Uses its own database instead of the fixture, because the schema itself differs: the variant
// script is added to the end of the default list.
TEST(ClienteEsquemaAntigo, ComplementWithoutTheInvoiceAddressColumns) {
    std::vector<std::string> arquivos = testsupport::DefaultSqlFiles();
    arquivos.push_back("variants/300_erp_antigo.sql");
    testsupport::TestDatabase db("erp_antigo", arquivos);
    SqlConnection conn(ParamsOf(db));
    auto c = TClienteDao(&conn).buscaPorCodigo("000002");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->Compclie, nullptr);
    // The street is still available in this schema. The fields whose columns are absent must come
    // back empty instead of making the whole lookup fail, and without a city code there is no city
    // object.
    EXPECT_EQ(c->Compclie->Endereconfe, "AV PAULISTA");
    EXPECT_EQ(c->Compclie->Bairronfe, "");
    EXPECT_EQ(c->Compclie->Estadonfe, "");
    EXPECT_EQ(c->Compclie->Codcidadenfe, "");
    EXPECT_EQ(c->Compclie->Cepnfe, "");
    EXPECT_EQ(c->Compclie->Cidadenfe, nullptr);
}

}  // namespace
