// ctest-label: database
// ctest-needs: firebird
#include "foundation/database/sql_query.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_text.h"
#include "foundation/util/errors.h"
#include "support/test_database.h"

using namespace foundation;

namespace {

// Exercises SQL queries from their text to the rows the engine returns. Two tests of parameter
// parsing work on text alone; most others run on a fixture that creates one PRODUTO table and
// opens a connection to it. A query is built on a connection, its parameters are set by name, and
// then ExecSQL runs a write, or Open and Next walk a result whose fields are read from the current
// row. Outside an explicit transaction each write commits by itself, so several tests open a
// second connection to the same database to see what is really committed. Failures are expected as
// Erro, in several tests with the engine's own text.
ConnectionParams ParamsOf(const testsupport::TestDatabase& db) {
    ConnectionParams p;
    p.database = db.path().string();
    return p;
}

class SqlQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table must exist before the tests prepare statements against it. Its columns cover
        // fixed-width text, scaled numbers, a date and a text blob, each with its own conversion
        // rules.
        db_.ExecuteScript(
            "CREATE TABLE PRODUTO (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), FLAG CHAR(1), "
            "SIGLA CHAR(4), PRECO NUMERIC(15,2), PESO NUMERIC(9,3), CADASTRO DATE, OBS BLOB SUB_TYPE TEXT);");
        conn_.Open();
    }

    // The condition is pasted into the statement as it stands, so it must be valid SQL with its
    // constants already quoted. The count is what the given connection sees, uncommitted rows of
    // its own transaction included.
    int Count(SqlConnection& c, const std::string& where = "") {
        SqlQuery q(c, "SELECT COUNT(*) AS N FROM PRODUTO" + (where.empty() ? "" : " WHERE " + where));
        q.Open();
        return q.FieldByName("N").AsInteger();
    }

    // A database without the ERP tables: these tests create their own.
    testsupport::TestDatabase db_{"bare", {}};
    // Declared after db_ because it needs the database path, and because members are destroyed in
    // reverse order: the connection goes before the database does.
    SqlConnection conn_{ParamsOf(db_)};
};

TEST(ParseNamedParameters, ReplacesNamesOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        const char* text;
        std::vector<std::string> params;
    };
    // Each parameter becomes one "?" and one upper-case entry in params, so a name used twice is
    // listed twice and the list matches the marks by position. Letters, digits, "_" and "$" belong
    // to a name. A colon followed by a space is left alone, and a doubled quote does not end the
    // quoted text.
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :pA AND B = :PA", "SELECT * FROM T WHERE A = ? AND B = ?", {"PA", "PA"}},
        {"UPDATE T SET X = \"10:30\" WHERE K = :K", "UPDATE T SET X = \"10:30\" WHERE K = ?", {"K"}},
        {"SELECT ':nao' FROM T WHERE A = :SIM", "SELECT ':nao' FROM T WHERE A = ?", {"SIM"}},
        {"SELECT 'it''s :nao' FROM T WHERE A=:A1_$x", "SELECT 'it''s :nao' FROM T WHERE A=?", {"A1_$X"}},
        {"SELECT 1 -- :nao\nFROM T /* :nao */ WHERE A = :B", "SELECT 1 -- :nao\nFROM T /* :nao */ WHERE A = ?", {"B"}},
        {"SELECT \"a\"\"b:c\" FROM T", "SELECT \"a\"\"b:c\" FROM T", {}},
        {"SELECT a FROM T WHERE x = : y", "SELECT a FROM T WHERE x = : y", {}},
    };
    for (const auto& c : cases) {
        ParsedSql parsed = ParseNamedParameters(c.sql);
        EXPECT_EQ(parsed.text, c.text) << c.sql;
        EXPECT_EQ(parsed.params, c.params) << c.sql;
    }
}

// The column each parameter is written to, as the statements of the
// system name them: "TABLE.COLUMN" or "" for none.
TEST(ParameterTargets, EachValueToTheColumnItIsWrittenTo) {
    struct Case {
        const char* sql;
        std::vector<std::string> targets;
    };
    // A value expression counts as a whole: commas inside COALESCE or IIF do not move on to the
    // next column, and in IIF(:C = 1, :B, NULL) the tested parameter gets T.B as well. Parameters
    // in a WHERE clause, a SELECT or a procedure call have no target. A column qualified by an
    // alias is reported under its table.
    const Case cases[] = {
        {"Insert Into ComplNFCe (CodEmpresa, NFCeAssinadaXml, QRCODE) Values (:E, :X, :Q)",
         {"COMPLNFCE.CODEMPRESA", "COMPLNFCE.NFCEASSINADAXML", "COMPLNFCE.QRCODE"}},
        {"INSERT INTO T (A, B) VALUES (COALESCE(:A, 'x'), IIF(:C = 1, :B, NULL))", {"T.A", "T.B", "T.B"}},
        {"UPDATE OR INSERT INTO T (K, X) VALUES (:K, :X) MATCHING (K)", {"T.K", "T.X"}},
        {"Update ComplNfce Set XMLLote = :PXMLLote Where CodEmpresa = :E", {"COMPLNFCE.XMLLOTE", ""}},
        {" UPDATE COMPLNFCE COMPLNFCE SET COMPLNFCE.CANCELASSINADAXML = :C, STATUS = 'C' WHERE NUMNFCE = :N",
         {"COMPLNFCE.CANCELASSINADAXML", ""}},
        {"UPDATE T SET P = iif((P IS NULL OR P = ''), :PROC, P), Q = SUBSTRING(:S FROM 1 FOR 2) WHERE K = :K",
         {"T.P", "T.Q", ""}},
        {"UPDATE T SET A = 'x, :nao', B = :B /* , C = :nao */ WHERE K = :K", {"T.B", ""}},
        {"SELECT X FROM T WHERE A = :A", {""}},
        {"EXECUTE PROCEDURE P(:A, :B)", {"", ""}},
        {"DELETE FROM T WHERE A = :A", {""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> targets;
        // Works on the parsed text, where parameters are already "?", so the result lines up by
        // position with the parsed params.
        for (const ParameterTarget& t : ParameterTargets(ParseNamedParameters(c.sql).text))
            targets.push_back(t.table.empty() ? "" : t.table + "." + t.column);
        EXPECT_EQ(targets, c.targets) << c.sql;
    }
}

TEST_F(SqlQueryTest, DialectOneTextConstantsAndValuesRoundTrip) {
    // In dialect 1 double quotes delimit text constants, and a DATE column also holds a time of
    // day. The statements below rely on both.
    EXPECT_EQ(conn_.Dialect(), 1);
    conn_.ExecuteDirect(
        "INSERT INTO PRODUTO (CODIGO, NOME, FLAG, SIGLA, PRECO, PESO, CADASTRO) "
        "VALUES (1, \"Pão de açúcar\", \"S\", \"ab\", 1234567890123.45, 12.5, \"2024-03-05 14:30:15\")");
    SqlQuery q(conn_, "SELECT * FROM PRODUTO WHERE FLAG = \"S\" AND NOME LIKE \"Pão%\"");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("nome").AsString(), "Pão de açúcar");
    EXPECT_EQ(q.FieldByName("FLAG").AsString(), "S");
    EXPECT_EQ(q.FieldByName("SIGLA").AsString(), "ab  ");  // CHAR(4) keeps its width in characters
    // NUMERIC(15,2) of a dialect-1 database is a double on disk: read back exactly.
    EXPECT_EQ(q.FieldByName("PRECO").AsDecimal(2), (Decimal{123456789012345, 2}));
    // Reported as a decimal although it is stored as a double, so the scale comes from the
    // column's declaration.
    EXPECT_EQ(q.FieldByName("PRECO").value().kind(), SqlValue::Kind::Decimal);
    // The decimal form keeps the column's three places, 12500 with scale 3, while the text form
    // drops the trailing zeros.
    EXPECT_EQ(q.FieldByName("PESO").AsDecimal(3), (Decimal{12500, 3}));
    EXPECT_EQ(q.FieldByName("PESO").AsString(), "12.5");
    EXPECT_EQ(q.FieldByName("CADASTRO").AsDateTime(), DateTime::FromParts(2024, 3, 5, 14, 30, 15));
    q.Next();
    EXPECT_TRUE(q.Eof());
}

TEST_F(SqlQueryTest, ParametersOfEveryKindAndNullKeptApartFromZeroAndEmpty) {
    SqlQuery ins(conn_,
                 "INSERT INTO PRODUTO (CODIGO, NOME, FLAG, PRECO, PESO, CADASTRO, OBS) "
                 "VALUES (:CODIGO, :NOME, :FLAG, :PRECO, :PESO, :CADASTRO, :OBS)");
    ins.ParamByName("CODIGO").SetInteger(1);
    // An empty text must be stored as such and not turned into NULL; the same goes for the zero
    // price and the empty blob below.
    ins.ParamByName("NOME").SetString("");
    ins.ParamByName("FLAG").SetString("N");
    ins.ParamByName("PRECO").SetDecimal({0, 2});
    // 0.125 is exact in binary and fits the column's three places, so it must come back as 125
    // with scale 3.
    ins.ParamByName("PESO").SetFloat(0.125);
    ins.ParamByName("CADASTRO").SetDateTime(DateTime::FromParts(2023, 12, 31, 23, 59, 58, 120));
    ins.ParamByName("OBS").SetBlobText("");
    EXPECT_EQ(ins.ExecSQL(), 1);
    // The same prepared statement with other values; NULL for all but the key.
    for (const char* name : {"NOME", "FLAG", "PRECO", "PESO", "CADASTRO", "OBS"}) ins.ParamByName(name).Clear();
    // The key has to change, or the second run would break the primary key.
    ins.ParamByName("CODIGO").SetInteger(2);
    ins.ParamByName("CADASTRO").SetDateTime(DateTime());  // a null date is NULL
    EXPECT_EQ(ins.ExecSQL(), 1);

    SqlQuery q(conn_, "SELECT * FROM PRODUTO ORDER BY CODIGO");
    q.Open();
    EXPECT_FALSE(q.FieldByName("NOME").IsNull());
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "");
    EXPECT_FALSE(q.FieldByName("PRECO").IsNull());
    EXPECT_EQ(q.FieldByName("PRECO").AsDecimal(2), (Decimal{0, 2}));
    EXPECT_EQ(q.FieldByName("PESO").AsDecimal(3), (Decimal{125, 3}));
    EXPECT_EQ(q.FieldByName("CADASTRO").AsDateTime(), DateTime::FromParts(2023, 12, 31, 23, 59, 58, 120));
    EXPECT_FALSE(q.FieldByName("OBS").IsNull());
    q.Next();
    ASSERT_FALSE(q.Eof());
    for (const char* name : {"NOME", "FLAG", "PRECO", "PESO", "CADASTRO", "OBS"}) {
        EXPECT_TRUE(q.FieldByName(name).IsNull()) << name;
    }
    // NULL read as a value gives zero, empty text or a null date, the same as some stored values
    // give. Code that must tell them apart has to ask IsNull.
    EXPECT_EQ(q.FieldByName("PRECO").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "");
    EXPECT_TRUE(q.FieldByName("CADASTRO").AsDateTime().IsNull());
}

TEST_F(SqlQueryTest, RepeatedNamedParameterBindsOnce) {
    conn_.ExecuteDirect("INSERT INTO PRODUTO (CODIGO, NOME) VALUES (7, \"sete\")");
    conn_.ExecuteDirect("INSERT INTO PRODUTO (CODIGO, NOME) VALUES (8, \"oito\")");
    // With COD = 7 and NOME = "oito", row 7 matches the first condition and row 8 the last; the
    // middle one looks for code 107 and finds none.
    SqlQuery q(conn_, "SELECT CODIGO FROM PRODUTO WHERE CODIGO = :COD OR CODIGO = :cod + 100 OR NOME = :Nome");
    // Unlike the parsed list, which has one entry a mark, this one names each parameter once, in
    // upper case and in order of first use. Setting COD fills both of its marks.
    EXPECT_EQ(q.ParamNames(), (std::vector<std::string>{"COD", "NOME"}));
    q.ParamByName("cod").SetInteger(7);
    q.ParamByName("NOME").SetString("oito");
    q.Open();
    std::vector<int> found;
    for (; !q.Eof(); q.Next()) found.push_back(q.FieldByName("CODIGO").AsInteger());
    EXPECT_EQ(found, (std::vector<int>{7, 8}));
    // Open again with a new value: the statement runs again.
    q.ParamByName("COD").SetInteger(8);
    q.ParamByName("NOME").SetString("nenhum");
    // Now row 8 matches by its code and no row by its name, so a result left over from the first
    // run would show 7 instead.
    q.Open();
    EXPECT_EQ(q.FieldByName("CODIGO").AsInteger(), 8);
}

TEST_F(SqlQueryTest, ApostropheAndColonInBoundValuesAreData) {
    SqlQuery ins(conn_, "INSERT INTO PRODUTO (CODIGO, NOME) VALUES (:C, :N)");
    ins.ParamByName("C").SetInteger(1);
    // The value holds a quote, a colon name and a whole statement. Bound as a parameter it is
    // never parsed as SQL, so it must read back unchanged and both rows must still be there at the
    // end.
    ins.ParamByName("N").SetString("D'Ávila \"10:30\" :N'; DELETE FROM PRODUTO; --");
    ins.ExecSQL();
    ins.ParamByName("C").SetInteger(2);
    ins.ParamByName("N").SetString("outro");
    ins.ExecSQL();
    SqlQuery q(conn_, "SELECT NOME FROM PRODUTO WHERE NOME = :N");
    q.ParamByName("N").SetString("D'Ávila \"10:30\" :N'; DELETE FROM PRODUTO; --");
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "D'Ávila \"10:30\" :N'; DELETE FROM PRODUTO; --");
    EXPECT_EQ(Count(conn_), 2);
}

TEST_F(SqlQueryTest, MegabyteTextBlobRoundTripsThroughWin1252Column) {
    std::string text;
    while (text.size() < 1024 * 1024) text += "Ação, coração e pão — linha com acentuação: éèêëíóôõúüç ÁÉÍÓÚ\r\n";
    text.erase(text.find_last_of('\n') + 1);
    // Every character here exists in Windows-1252 ("—" is 0x97).
    SqlQuery ins(conn_, "INSERT INTO PRODUTO (CODIGO, OBS) VALUES (1, :OBS)");
    ins.ParamByName("OBS").SetString(text);  // a plain text into a blob parameter goes as a blob
    ins.ExecSQL();
    // Comparing the two lengths shows the character set in which the blob was stored, which
    // reading the text back would not reveal.
    SqlQuery q(conn_, "SELECT OBS, OCTET_LENGTH(OBS) AS BYTES, CHAR_LENGTH(OBS) AS CHARS FROM PRODUTO");
    q.Open();
    EXPECT_EQ(q.FieldByName("OBS").AsString(), text);
    // Stored in Windows-1252: one byte a character.
    EXPECT_EQ(q.FieldByName("BYTES").AsInt64(), q.FieldByName("CHARS").AsInt64());
    // The UTF-8 text held here takes two bytes for each accented letter and three for the dash, so
    // the stored form must be shorter.
    EXPECT_LT(q.FieldByName("BYTES").AsInt64(), static_cast<int64_t>(text.size()));
}

TEST_F(SqlQueryTest, HasColumnAndUnknownField) {
    SqlQuery q(conn_, "SELECT CODIGO, NOME AS APELIDO FROM PRODUTO");
    q.Open();
    // An empty result still describes its columns, so the name lookups below work without a row.
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.HasColumn("apelido"));
    EXPECT_TRUE(q.HasColumn("CODIGO"));
    // The alias replaces the column's own name: HasColumn answers false for the old one and
    // FieldByName raises.
    EXPECT_FALSE(q.HasColumn("NOME"));
    EXPECT_THROW(q.FieldByName("NOME"), Erro);
    ASSERT_EQ(q.Fields().size(), 2u);
    EXPECT_EQ(q.Fields()[1].name(), "APELIDO");
}

// A value read as a 32-bit integer must fit one: a larger one is a clear
// error naming the column, never a number wrapped around; AsInt64 reads it.
TEST_F(SqlQueryTest, IntegerBeyond32BitsIsAnErrorNamingTheColumn) {
    struct Caso {
        const char* expressao;
        int64_t valor;
        bool cabe;
    };
    // The two values that fit are the exact limits of a 32-bit integer, and -2147483649 is one
    // below the lower limit. The scaled, the unscaled and the floating-point form of 3000000000
    // must all be refused alike.
    const Caso casos[] = {
        {"CAST(3000000000 AS NUMERIC(18,0))", 3000000000, false},
        {"CAST(-2147483649 AS NUMERIC(18,0))", -2147483649LL, false},
        {"CAST(2147483647 AS NUMERIC(18,0))", 2147483647, true},
        {"CAST(-2147483648 AS NUMERIC(18,0))", -2147483648LL, true},
        {"CAST(3000000000.00 AS NUMERIC(18,2))", 3000000000, false},
        {"CAST(3000000000 AS DOUBLE PRECISION)", 3000000000, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.expressao);
        // RDB$DATABASE holds a single row, which makes it the usual source for selecting a lone
        // expression.
        SqlQuery q(conn_, std::string("SELECT ") + c.expressao + " AS QUANTIDADE FROM RDB$DATABASE");
        q.Open();
        EXPECT_EQ(q.FieldByName("QUANTIDADE").AsInt64(), c.valor);
        if (c.cabe) {
            EXPECT_EQ(q.FieldByName("QUANTIDADE").AsInteger(), c.valor);
            continue;
        }
        try {
            const int lido = q.FieldByName("QUANTIDADE").AsInteger();
            ADD_FAILURE() << "read as " << lido;
        } catch (const Erro& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("QUANTIDADE"), std::string::npos) << message;
            // The message must carry the real value as well as the column, so that whoever reads
            // it can find the row.
            EXPECT_NE(message.find(std::to_string(c.valor)), std::string::npos) << message;
        }
    }
}

// Columns found by name in any ASCII case among many, of every length, the
// first of a repeated name winning, and names that are not there (a prefix,
// a longer name, one differing in a single character) not found.
TEST_F(SqlQueryTest, ColumnsFoundByNameAmongManyWhateverTheirCase) {
    // Unquoted names are folded to upper case by the engine, so both columns are called REPETIDA.
    // The lookup must return the first, with value 0.
    std::string sql = "SELECT 0 AS REPETIDA, 1 AS repetida";
    std::vector<std::string> nomes;
    for (int i = 0; i < 40; ++i) {
        // Zero to eighteen "x" followed by the index: 0 gives C0, 20 gives Cx20. Several names
        // therefore share a length and differ in their digits alone.
        std::string nome = std::string("C") + std::string(static_cast<size_t>(i % 19), 'x') + std::to_string(i);
        nomes.push_back(nome);
        // The value is the index plus ten, so reading it tells which column the lookup really
        // returned.
        sql += ", " + std::to_string(i + 10) + " AS " + nome;
    }
    SqlQuery q(conn_, sql + " FROM RDB$DATABASE");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("Repetida").AsInteger(), 0);
    for (size_t i = 0; i < nomes.size(); ++i) {
        std::string maiusculo = nomes[i];
        // toupper is undefined for negative values, which a plain char may have; hence the cast to
        // unsigned char.
        for (char& c : maiusculo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(q.FieldByName(nomes[i]).AsInteger(), static_cast<int>(i) + 10) << nomes[i];
        EXPECT_EQ(q.FieldByName(maiusculo).AsInteger(), static_cast<int>(i) + 10) << maiusculo;
        std::string trocado = maiusculo;
        trocado.back() = trocado.back() == '9' ? '8' : '9';
        EXPECT_FALSE(q.HasColumn(trocado)) << trocado;  // no other name has this one's length and digits
        EXPECT_FALSE(q.HasColumn(maiusculo + "X")) << maiusculo;
        EXPECT_FALSE(q.HasColumn(maiusculo.substr(0, maiusculo.size() - 1) + "_")) << maiusculo;
    }
    EXPECT_FALSE(q.HasColumn(""));
    EXPECT_FALSE(q.HasColumn("REPETID"));
}

TEST_F(SqlQueryTest, AutocommittedWriteIsSeenByAnotherConnection) {
    // Not opened by hand: the first statement run on a connection attaches it.
    SqlConnection other(ParamsOf(db_));
    SqlQuery ins(conn_, "INSERT INTO PRODUTO (CODIGO) VALUES (1)");
    ins.ExecSQL();
    EXPECT_FALSE(conn_.InTransaction());
    EXPECT_EQ(Count(other), 1);
}

TEST_F(SqlQueryTest, ExplicitTransactionIsPrivateUntilCommitAndRollbackLeavesNothing) {
    SqlConnection other(ParamsOf(db_));
    conn_.StartTransaction();
    // Transactions do not nest. The refused call leaves the first one open, and the insert below
    // runs in it.
    EXPECT_THROW(conn_.StartTransaction(), Erro);
    SqlQuery ins(conn_, "INSERT INTO PRODUTO (CODIGO) VALUES (:C)");
    ins.ParamByName("C").SetInteger(1);
    ins.ExecSQL();
    EXPECT_EQ(Count(conn_), 1);
    EXPECT_EQ(Count(other), 0);  // not committed yet
    conn_.Rollback();
    EXPECT_EQ(Count(conn_), 0);

    conn_.StartTransaction();
    // The query keeps its bound value across the rollback, and key 1 is free again because the
    // first insert was undone.
    ins.ExecSQL();
    conn_.Commit();
    EXPECT_EQ(Count(other), 1);
}

TEST_F(SqlQueryTest, FailedStatementInsideTransactionLeavesNothingAfterRollback) {
    conn_.StartTransaction();
    SqlQuery ins(conn_, "INSERT INTO PRODUTO (CODIGO, NOME) VALUES (:C, :N)");
    ins.ParamByName("C").SetInteger(1);
    ins.ParamByName("N").SetString("primeiro");
    ins.ExecSQL();
    // C keeps the value 1 from the run before, so this insert repeats the primary key.
    ins.ParamByName("N").SetString("repetido");
    EXPECT_THROW(ins.ExecSQL(), Erro);  // same key
    // The failed statement does not end the transaction. The first row is still pending in it, and
    // the caller has to roll back to discard it.
    EXPECT_TRUE(conn_.InTransaction());
    conn_.Rollback();
    EXPECT_EQ(Count(conn_), 0);
}

TEST_F(SqlQueryTest, TransactionsBelongToTheirConnectionObject) {
    SqlConnection other(ParamsOf(db_));
    conn_.StartTransaction();
    EXPECT_FALSE(other.InTransaction());
    SqlQuery ins(other, "INSERT INTO PRODUTO (CODIGO) VALUES (5)");
    ins.ExecSQL();  // autocommits on its own connection
    conn_.Rollback();
    // The row committed by the other connection survives the rollback made here.
    EXPECT_EQ(Count(conn_), 1);
}

TEST_F(SqlQueryTest, CommitEndsCursorOfTheTransactionKeepingTheRowRead) {
    for (int i = 1; i <= 3; ++i) conn_.ExecuteDirect("INSERT INTO PRODUTO (CODIGO) VALUES (" + std::to_string(i) + ")");
    conn_.StartTransaction();
    SqlQuery q(conn_, "SELECT CODIGO FROM PRODUTO ORDER BY CODIGO");
    q.Open();
    EXPECT_EQ(q.FieldByName("CODIGO").AsInteger(), 1);
    conn_.Commit();
    EXPECT_EQ(q.FieldByName("CODIGO").AsInteger(), 1);
    // Rows 2 and 3 were not fetched before the commit, and the cursor is gone. Next reports the
    // end without an error, so a loop that commits between rows stops at the row it is on.
    q.Next();
    EXPECT_TRUE(q.Eof());
}

TEST_F(SqlQueryTest, WaitTransactionWaitsForTheOtherWriter) {
    conn_.ExecuteDirect("INSERT INTO PRODUTO (CODIGO, NOME) VALUES (1, \"a\")");
    SqlConnection other(ParamsOf(db_));
    other.Open();
    conn_.StartTransaction();
    SqlQuery upd(conn_, "UPDATE PRODUTO SET NOME = \"b\" WHERE CODIGO = 1");
    upd.ExecSQL();

    // The second writer waits for the first; after a rollback it goes on.
    std::atomic<bool> done{false};
    // While the task runs, the other connection is used by that thread alone; this thread touches
    // it again after get() has returned.
    auto second = std::async(std::launch::async, [&] {
        SqlQuery q(other, "UPDATE PRODUTO SET NOME = \"c\" WHERE CODIGO = 1");
        int n = q.ExecSQL();
        done = true;
        return n;
    });
    // Gives the second writer time to reach the row that conn_ has changed and not yet committed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load());
    conn_.Rollback();
    // get() also makes sure the second update has committed before the next transaction starts;
    // otherwise the update below could be the one that waits.
    EXPECT_EQ(second.get(), 1);

    // After a commit the waiting writer gets the engine's update conflict.
    conn_.StartTransaction();
    upd.ExecSQL();
    auto third = std::async(std::launch::async, [&] {
        SqlQuery q(other, "UPDATE PRODUTO SET NOME = \"d\" WHERE CODIGO = 1");
        try {
            q.ExecSQL();
            return std::string();
        } catch (const Erro& e) {
            return std::string(e.what());
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    conn_.Commit();
    std::string failure = third.get();
    EXPECT_NE(failure.find("update conflicts with concurrent update"), std::string::npos) << failure;
    // The automatic transaction of the failed update must be closed as well, or the connection
    // would stay inside it.
    EXPECT_FALSE(other.InTransaction());
    // The committed "b" is what remains: the third writer's "d" was never stored.
    EXPECT_EQ(Count(other, "NOME = \"b\""), 1);
}

TEST_F(SqlQueryTest, EngineErrorsCarryTheEngineText) {
    struct Case {
        std::string sql;
        std::string part;
    };
    const Case cases[] = {
        {"SELECT * FROM NAO_EXISTE", "Table unknown"},
        {"SELECT NAO_EXISTE FROM PRODUTO", "Column unknown"},
        {"INSERT INTO PRODUTO (CODIGO) VALUES (NULL)", "validation error for column \"PRODUTO\".\"CODIGO\", value \"*** null ***\""},
    };
    for (const auto& c : cases) {
        SqlQuery q(conn_, c.sql);
        try {
            q.Open();
            ADD_FAILURE() << c.sql;
        } catch (const Erro& e) {
            EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos) << e.what();
        }
        // A failed Open leaves the query without a result but keeps the attachment, so a mistake
        // in one statement does not cost the connection.
        EXPECT_FALSE(q.Active());
        EXPECT_TRUE(conn_.Connected());
    }
    // The connection is still usable.
    EXPECT_EQ(Count(conn_), 0);
}

TEST(SqlConnection, MissingDatabaseFileRaisesTheEngineText) {
    ConnectionParams p;
    p.database = "/nao/existe/erp.fdb";
    // Creating the object does not attach to the database; the error comes from Open.
    SqlConnection c(p);
    try {
        c.Open();
        FAIL();
    } catch (const Erro& e) {
        EXPECT_NE(std::string(e.what()).find("Error while trying to open file"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(c.Connected());
    SqlQuery q(c, "SELECT 1 FROM RDB$DATABASE");
    // Running a query on the detached connection meets the same missing file and raises too,
    // instead of giving an empty result.
    EXPECT_THROW(q.Open(), Erro);
}

TEST_F(SqlQueryTest, DroppedAttachmentFailsOnceThenReconnects) {
    conn_.ExecuteDirect("INSERT INTO PRODUTO (CODIGO) VALUES (1)");
    SqlQuery q(conn_, "SELECT COUNT(*) AS N FROM PRODUTO");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);

    // Another attachment kills ours (as an administrator or a server restart would).
    SqlConnection admin(ParamsOf(db_));
    // Deleting a row of MON$ATTACHMENTS ends that attachment. The condition spares the one running
    // the statement.
    SqlQuery kill(admin, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    kill.ExecSQL();

    // The loss is noticed at the next use, which raises and marks the connection as closed. The
    // failed statement is not repeated by itself: the caller has to run it again.
    EXPECT_THROW(q.Open(), Erro);
    EXPECT_FALSE(conn_.Connected());
    // The next statement attaches again; the query's statement is prepared anew.
    q.Open();
    EXPECT_TRUE(conn_.Connected());
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
}

TEST_F(SqlQueryTest, ReadsManyRowsWithBlobsRowByRow) {
    conn_.StartTransaction();
    SqlQuery ins(conn_, "INSERT INTO PRODUTO (CODIGO, NOME, OBS) VALUES (:C, :N, :O)");
    for (int i = 1; i <= 300; ++i) {
        ins.ParamByName("C").SetInteger(i);
        ins.ParamByName("N").SetString("produto " + std::to_string(i));
        // The length grows with the key, from 37 to 11100 letters plus the number itself, so a
        // blob delivered with the wrong row cannot compare equal.
        ins.ParamByName("O").SetBlobText(std::string(static_cast<size_t>(i * 37), 'x') + std::to_string(i));
        ins.ExecSQL();
    }
    conn_.Commit();
    SqlQuery q(conn_, "SELECT CODIGO, NOME, OBS FROM PRODUTO ORDER BY CODIGO");
    q.Open();
    int n = 0;
    for (; !q.Eof(); q.Next()) {
        ++n;
        // ASSERT stops at the first wrong row, where EXPECT could report hundreds of failures from
        // one slip in the order.
        ASSERT_EQ(q.FieldByName("CODIGO").AsInteger(), n);
        ASSERT_EQ(q.FieldByName("NOME").AsString(), "produto " + std::to_string(n));
        ASSERT_EQ(q.FieldByName("OBS").AsString(), std::string(static_cast<size_t>(n * 37), 'x') + std::to_string(n));
    }
    // Catches a cursor that ends early, which the checks inside the loop would not notice.
    EXPECT_EQ(n, 300);
}

}  // namespace

namespace {

TEST(SqlConnection, QueryOutlivingItsConnectionFailsCleanly) {
    testsupport::TestDatabase db;
    // Held by pointer so that it can be destroyed while the query built on it is still alive.
    auto conn = std::make_unique<SqlConnection>(ParamsOf(db));
    SqlQuery q(*conn, "SELECT 1 AS UM FROM RDB$DATABASE");
    q.Open();
    EXPECT_EQ(q.FieldByName("UM").AsInteger(), 1);
    conn.reset();
    // Destroying the connection closes the query's result. The query object itself stays usable
    // enough to answer this and to raise on Open, and its own destructor runs later, with the
    // connection already gone.
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.Open(), Erro);
}

}  // namespace
