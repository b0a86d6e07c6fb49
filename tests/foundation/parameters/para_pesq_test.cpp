// ctest-label: erp
// ctest-needs: firebird
#include "foundation/parameters/para_pesq.h"

#include <gtest/gtest.h>

#include "foundation/database/sql_connection.h"
#include "foundation/logging/logs.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

using namespace foundation;

namespace {

// Reads the product search settings: the single row of PARAPESQ and a company's list from
// ORDEMPESQUISAPRODUTO. Each test changes the database by script first and then queries through
// conn_. The two readers treat trouble differently: a missing column makes busca throw, while
// buscaPorEmpresa logs the failure and returns null.
ConnectionParams ParamsOf(const testsupport::TestDatabase& db) {
    ConnectionParams p;
    p.database = db.path().string();
    return p;
}

class ParaPesqTest : public ::testing::Test {
protected:
    // Must be declared before conn_, whose initializer reads its path. Destruction runs in
    // reverse, so the connection goes first.
    testsupport::TestDatabase db_;
    SqlConnection conn_{ParamsOf(db_)};
};

TEST_F(ParaPesqTest, ReadsTheSingleRow) {
    auto p = TParapesqDao(&conn_).busca();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Chave1, "Código Produto");
    EXPECT_EQ(p->Chave2, "Referência");
    EXPECT_EQ(p->Chave3, "Referência Fabricante");
    EXPECT_EQ(p->Padraoconsprod, "DESCRICAO");
    EXPECT_EQ(p->Nummesesultvenda, 6);
    EXPECT_EQ(p->Estoque, "");  // NULL
}

TEST_F(ParaPesqTest, EmptyTableGivesNull) {
    // The script runs before conn_ makes its first query; the embedded engine holds the file while
    // a connection is attached.
    db_.ExecuteScript("DELETE FROM PARAPESQ;");
    EXPECT_EQ(TParapesqDao(&conn_).busca(), nullptr);
}

TEST_F(ParaPesqTest, MissingColumnIsAnError) {
    db_.ExecuteScript("ALTER TABLE PARAPESQ DROP ESTOQUETOTALFILIAIS;");
    EXPECT_THROW(TParapesqDao(&conn_).busca(), std::exception);
}

TEST_F(ParaPesqTest, SearchOrderOfACompany) {
    // The order numbers are inserted as 3, 1, 2, so the expected sequence 11, 12, 10 of the codes
    // comes neither from insertion nor from the code.
    db_.ExecuteScript(
        "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 10, 3, 'Reffabricante', 'FABRICANTE');\n"
        "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 11, 1, 'CodProd', 'CODIGO');\n"
        "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 12, 2, 'Referencia', NULL);\n"
        "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('02', 13, 1, 'Descricao', 'DESCRICAO');\n");
    TOrdempesquisaprodutoDaoImpl dao(&conn_);
    auto ordem = dao.buscaPorEmpresa("01");
    ASSERT_NE(ordem, nullptr);
    ASSERT_EQ(ordem->Count(), 3);
    EXPECT_EQ(ordem->GetItem(0).Campopesquisa, "CodProd");
    EXPECT_EQ(ordem->GetItem(0).Codpesq, 11);
    EXPECT_EQ(ordem->GetItem(0).Ordempesq, 1);
    EXPECT_EQ(ordem->GetItem(0).Codempresa, "01");
    EXPECT_EQ(ordem->GetItem(1).Campopesquisa, "Referencia");
    // The NULL name reads as empty text.
    EXPECT_EQ(ordem->GetItem(1).Nomeordempesquisa, "");
    EXPECT_EQ(ordem->GetItem(2).Campopesquisa, "Reffabricante");

    // A company without rows gives null, not an empty list.
    EXPECT_EQ(dao.buscaPorEmpresa("03"), nullptr);
    // The quotes must be taken as part of the company code; pasted into the SQL, the condition
    // would match the rows of all companies.
    EXPECT_EQ(dao.buscaPorEmpresa("0' OR '1'='1"), nullptr);
}

TEST_F(ParaPesqTest, SearchOrderReadFailureGivesNull) {
    // The row is committed before the table is altered, so the failure comes from the missing
    // column and not from missing data.
    db_.ExecuteScript(
        "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 1, 1, 'CodProd', 'CODIGO');\n"
        "COMMIT;\n"
        "ALTER TABLE ORDEMPESQUISAPRODUTO DROP NOMEORDEMPESQUISA;\n");
    foundation::ResetLogsForTests();
    EXPECT_EQ(TOrdempesquisaprodutoDaoImpl(&conn_).buscaPorEmpresa("01"), nullptr);
    // The configured search order is then off: the log says why.
    const std::string log = testsupport::ReadFile(foundation::GetLogArquivo().NomeArquivo());
    EXPECT_NE(log.find("Ordem de pesquisa de produto da empresa 01 não pôde ser lida"), std::string::npos) << log;
    foundation::ResetLogsForTests();
}

}  // namespace
