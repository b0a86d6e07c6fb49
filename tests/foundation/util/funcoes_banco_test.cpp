// ctest-label: utils
// ctest-needs: firebird
#include "foundation/util/funcoes_banco.h"

#include <gtest/gtest.h>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"
#include "foundation/util/transacao.h"
#include "support/test_database.h"

using namespace foundation;

namespace {

// A database of its own with just the tables these look-ups read.
class FuncoesBancoTest : public ::testing::Test {
protected:
    // Creates the tables, fills them and then opens the connection the tests use. The rows form a
    // chain: company 001 has city 0001, whose CODMUNICIPIO 2304400 selects the service row.
    // Product 000123 has a row in both municipalities, so the city alone decides which one is
    // found. Company 003 has a state that differs from its city's, and 004 has neither. The COMMIT
    // is needed because Firebird lets rows into a new table only after its creation is committed.
    // Text stands in double quotes, which Firebird reads as strings in SQL dialect 1 only.
    FuncoesBancoTest() : db_("utils_vazio", {}) {
        db_.ExecuteScript(
            "CREATE TABLE CIDADES (CODCIDADE VARCHAR(7) NOT NULL PRIMARY KEY, NOME VARCHAR(60), "
            "CODMUNICIPIO VARCHAR(7));\n"
            "CREATE TABLE FILIAIS (CODEMPRESA VARCHAR(3) NOT NULL PRIMARY KEY, ESTADO CHAR(2), "
            "CODCIDADE VARCHAR(7));\n"
            "CREATE TABLE LISTASERVICOSNFSE (CODMUNICIPIO VARCHAR(7), CODIGOATIVIDADE VARCHAR(20), "
            "DESCRICAOATIVIDADE VARCHAR(200), CODIGOLISTASERVICO VARCHAR(10), DESCRICAOLISTASERVICO VARCHAR(200), "
            "ALIQUOTAISS NUMERIC(9,4), ISENTO CHAR(1));\n"
            "CREATE TABLE SERVICO_CODATIVIDADE (CODPROD VARCHAR(20), CODMUNICIPIO VARCHAR(7), "
            "CODIGOATIVIDADE VARCHAR(20), CODIGOLISTASERVICO VARCHAR(10));\n"
            "COMMIT;\n"
            "INSERT INTO CIDADES VALUES (\"0001\", \"FORTALEZA\", \"2304400\");\n"
            "INSERT INTO CIDADES VALUES (\"0002\", \"SAO PAULO\", \"3550308\");\n"
            "INSERT INTO FILIAIS VALUES (\"001\", \"CE\", \"0001\");\n"
            "INSERT INTO FILIAIS VALUES (\"002\", \"SP\", \"0002\");\n"
            "INSERT INTO FILIAIS VALUES (\"003\", \"BA\", \"0001\");\n"
            "INSERT INTO FILIAIS VALUES (\"004\", NULL, NULL);\n"
            "INSERT INTO LISTASERVICOSNFSE VALUES (\"2304400\", \"631190000\", \"Processamento de dados\", "
            "\"1.03\", \"Processamento\", 5, \"N\");\n"
            "INSERT INTO LISTASERVICOSNFSE VALUES (\"3550308\", \"620910000\", \"Suporte tecnico\", "
            "\"1.07\", \"Suporte\", 2.9, \"S\");\n"
            "INSERT INTO SERVICO_CODATIVIDADE VALUES (\"000123\", \"2304400\", \"631190000\", \"1.03\");\n"
            "INSERT INTO SERVICO_CODATIVIDADE VALUES (\"000123\", \"3550308\", \"620910000\", \"1.07\");\n");
        ConnectionParams p;
        p.database = db_.path().string();
        conexao_ = std::make_unique<SqlConnection>(p);
        conexao_->Open();
    }

    // Declared before the connection so that it is destroyed after it: members go in reverse
    // order, and the connection must not outlive its database.
    testsupport::TestDatabase db_;
    std::unique_ptr<SqlConnection> conexao_;
};

}  // namespace

TEST_F(FuncoesBancoTest, ServiceListOfTheCityOrOfTheCompanysCity) {
    TListaServicoNfse r;
    // City 0002 leads to 3550308 and its rate of 2.9, while company 001 alone would have led to
    // 2304400. The stored "S" becomes true.
    BuscarListaServicosNfse(*conexao_, "000123", "001", r, "0002");  // the city wins over the company
    EXPECT_EQ(r.CodMunicipio, "3550308");
    EXPECT_EQ(r.CodigoAtividade, "620910000");
    EXPECT_EQ(r.DescricaoAtividade, "Suporte tecnico");
    EXPECT_EQ(r.CodigoListaServico, "1.07");
    EXPECT_EQ(r.DescricaoListaServico, "Suporte");
    EXPECT_DOUBLE_EQ(r.AliquotaISS, 2.9);
    EXPECT_TRUE(r.Isento);

    // A city of blanks counts as none, so the path runs from company 001 over city 0001 to
    // 2304400. The same record is passed again and every field checked here has changed.
    BuscarListaServicosNfse(*conexao_, "000123", "001", r, "  ");  // no city: the company's
    EXPECT_EQ(r.CodMunicipio, "2304400");
    EXPECT_EQ(r.CodigoListaServico, "1.03");
    EXPECT_DOUBLE_EQ(r.AliquotaISS, 5);
    EXPECT_FALSE(r.Isento);

    // The record still holds the rate 5 and the texts of the call before, so these checks also
    // show that a failed look-up clears old values.
    BuscarListaServicosNfse(*conexao_, "999999", "001", r, "");  // no row: an empty record
    EXPECT_EQ(r.CodMunicipio, "");
    EXPECT_EQ(r.DescricaoListaServico, "");
    EXPECT_DOUBLE_EQ(r.AliquotaISS, 0);
    EXPECT_FALSE(r.Isento);
}

TEST_F(FuncoesBancoTest, ContingencyAuthoriserOfTheCompany) {
    EXPECT_EQ(SiglaContingenciaVirtualFilial("002", *conexao_), "VA");  // SP
    EXPECT_EQ(SiglaContingenciaVirtualFilial("003", *conexao_), "VR");  // BA
    EXPECT_EQ(SiglaContingenciaVirtualFilial("001", *conexao_), "VR");  // CE
    EXPECT_EQ(SiglaContingenciaVirtualFilial("004", *conexao_), "");    // no state
    EXPECT_EQ(SiglaContingenciaVirtualFilial("999", *conexao_), "");    // no company
    // The text has three characters and so fits CODEMPRESA. Pasted into the statement, its quote
    // would break the SQL, but as a value it just matches no company.
    EXPECT_EQ(SiglaContingenciaVirtualFilial("'--", *conexao_), "");  // a value, never SQL
    // A code longer than the column is the engine's error, not a silent "".
    EXPECT_THROW(SiglaContingenciaVirtualFilial("0020", *conexao_), Erro);
}

// A write rolled back on one connection leaves the other connection's
// committed write alone.
TEST_F(FuncoesBancoTest, TransactionsBelongToTheirConnection) {
    ConnectionParams p;
    p.database = db_.path().string();
    SqlConnection outra(p);
    outra.Open();

    // Both transactions are open before either connection writes, and both use the number 1. Were
    // that number shared between connections, the rollback below would also undo the other write.
    IniciarTransacao(*conexao_, 1);
    IniciarTransacao(outra, 1);
    SqlQuery(*conexao_, "INSERT INTO CIDADES VALUES (\"0003\", \"A\", \"1\")").ExecSQL();
    SqlQuery(outra, "INSERT INTO CIDADES VALUES (\"0004\", \"B\", \"2\")").ExecSQL();
    DesfazerTransacao(*conexao_, 1);
    // The rollback on the first connection must not have closed this transaction, or there would
    // be nothing left to confirm.
    EXPECT_TRUE(outra.InTransaction());
    ConfirmarTransacao(outra, 1);

    // Of the two new rows, 0003 was rolled back and 0004 committed, which leaves a count of 1.
    SqlQuery q(*conexao_, "SELECT COUNT(*) AS N FROM CIDADES WHERE CODCIDADE IN (\"0003\", \"0004\")");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
    // The count would also be 1 if the wrong row had survived, so this looks for 0004 itself.
    SqlQuery r(*conexao_, "SELECT CODCIDADE FROM CIDADES WHERE CODCIDADE = \"0004\"");
    r.Open();
    EXPECT_FALSE(r.Eof());
}
