// ctest-label: database
// ctest-needs: firebird
#include <firebird/Interface.h>
#include <ibase.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/database/sql_text.h"
#include "foundation/util/errors.h"
#include "support/test_database.h"

using namespace foundation;

namespace {

ConnectionParams ParamsOf(const testsupport::TestDatabase& db) {
    ConnectionParams p;
    p.database = db.path().string();
    return p;
}

TEST(SqlText, DdlAndReadOnlySelectsAreToldFromTheirWords) {
    const std::set<std::string> routines = {"GRAVA_LOG", "PKG"};
    struct Case {
        const char* sql;
        bool ddl;
        bool read_only_select;
    };
    const Case cases[] = {
        {"SELECT A FROM T WHERE B = :B", false, true},
        {"  select a from t", false, true},
        {"WITH X AS (SELECT 1 AS A FROM RDB$DATABASE) SELECT A FROM X", false, true},
        {"SELECT GEN_ID(G_NOTA, 1) FROM RDB$DATABASE", false, true},
        {"SELECT A FROM T WHERE B = \"GRAVA_LOG\"", false, true},     // a text constant, not a call
        {"SELECT A FROM T -- GRAVA_LOG\n", false, true},              // a comment
        {"SELECT * FROM GRAVA_LOG(:X)", false, false},                // a procedure may write
        {"SELECT PKG.F(A) FROM T", false, false},
        {"SELECT A FROM T FOR UPDATE", false, false},
        {"SELECT A FROM T WITH LOCK", false, false},
        {"UPDATE T SET A = 1", false, false},
        {"EXECUTE PROCEDURE GRAVA_LOG", false, false},
        {"CREATE TABLE X (A INTEGER)", true, false},
        {"/* mudança */ drop table X", true, false},
        {"RECREATE VIEW V AS SELECT 1 AS A FROM RDB$DATABASE", true, false},
        {"ALTER TABLE T ADD B INTEGER", true, false},
        {"SET GENERATOR G TO 5", true, false},
        {"SET TRANSACTION", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDdlText(c.sql), c.ddl) << c.sql;
        EXPECT_EQ(IsReadOnlySelectText(c.sql, routines), c.read_only_select) << c.sql;
    }
}

// A second attachment that drops a table, waiting 2 seconds at most for
// the other attachments to let go of it (instead of without end).
// Empty when the table was dropped, else the engine's message.
std::string DropWaitingBriefly(const std::string& database, const std::string& table) {
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::IStatus* raw = master->getStatus();
    Firebird::ThrowStatusWrapper st(raw);
    Firebird::IProvider* provider = master->getDispatcher();
    Firebird::IAttachment* att = nullptr;
    Firebird::ITransaction* tra = nullptr;
    std::string error;
    try {
        Firebird::IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st, isc_dpb_password, "masterkey");
        att = provider->attachDatabase(&st, database.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
        const unsigned char tpb[] = {isc_tpb_version3,    isc_tpb_write, isc_tpb_read_committed,
                                     isc_tpb_rec_version, isc_tpb_wait,  isc_tpb_lock_timeout,
                                     1,                   2};
        tra = att->startTransaction(&st, sizeof tpb, tpb);
        const std::string sql = "DROP TABLE " + table;
        att->execute(&st, tra, 0, sql.c_str(), 1, nullptr, nullptr, nullptr, nullptr);
        tra->commit(&st);
        tra = nullptr;
    } catch (const Firebird::FbException& e) {
        char buffer[1024];
        master->getUtilInterface()->formatStatus(buffer, sizeof buffer, e.getStatus());
        error = buffer;
        if (error.empty()) error = "failed";
        if (tra) {
            try { tra->rollback(&st); } catch (const Firebird::FbException&) { tra->release(); }
        }
    }
    if (att) {
        try { att->detach(&st); } catch (const Firebird::FbException&) { att->release(); }
    }
    provider->release();
    raw->dispose();
    return error;
}

class SqlUnitOfWorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_.ExecuteScript(
            "CREATE TABLE NOTA (NUMERO INTEGER NOT NULL PRIMARY KEY, SITUACAO CHAR(1), XML BLOB SUB_TYPE TEXT);\n"
            "CREATE TABLE AVULSA (A INTEGER);\n"
            "CREATE GENERATOR G_NOTA;\n"
            "CREATE TABLE LOG_NOTA (TEXTO VARCHAR(40));\n"
            "SET TERM ^ ;\n"
            "CREATE PROCEDURE NOTAS_REGISTRADAS RETURNS (NUMERO INTEGER) AS BEGIN\n"
            "  INSERT INTO LOG_NOTA (TEXTO) VALUES ('lida');\n"
            "  NUMERO = 1;\n"
            "  SUSPEND;\n"
            "END^\n"
            "SET TERM ; ^\n");
        conn_.Open();
    }

    int64_t AttachmentId() {
        SqlQuery id(conn_, "SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
        id.Open();
        const int64_t value = id.FieldByName("ID").AsInt64();
        id.Close();
        return value;
    }

    // What the engine reports of our attachment, seen from another one.
    int Monitored(const std::string& what) {
        SqlQuery q(admin_, "SELECT COUNT(*) AS N FROM " + what + " WHERE MON$ATTACHMENT_ID = :ID");
        q.ParamByName("ID").SetInteger(AttachmentId());
        q.Open();
        return q.FieldByName("N").AsInteger();
    }

    // Prepared statements of our attachment naming the table NOTA.
    int StatementsOnNota() {
        SqlQuery q(admin_, "SELECT COUNT(*) AS N FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = :ID "
                           "AND MON$SQL_TEXT CONTAINING 'FROM NOTA'");
        q.ParamByName("ID").SetInteger(AttachmentId());
        q.Open();
        return q.FieldByName("N").AsInteger();
    }

    int Count(SqlConnection& c) {
        SqlQuery q(c, "SELECT COUNT(*) AS N FROM NOTA");
        q.Open();
        return q.FieldByName("N").AsInteger();
    }

    int64_t Transaction() {
        SqlQuery q(conn_, "SELECT CURRENT_TRANSACTION AS T FROM RDB$DATABASE");
        q.Open();
        return q.FieldByName("T").AsInt64();
    }

    void Insert(int numero, const std::string& xml) {
        SqlQuery q(conn_, "INSERT INTO NOTA (NUMERO, SITUACAO, XML) VALUES (:N, \"A\", :X)");
        q.ParamByName("N").SetInteger(numero);
        if (xml.empty()) q.ParamByName("X").Clear(); else q.ParamByName("X").SetBlobText(xml);
        q.ExecSQL();
    }

    // The isolation of each transaction our attachment `anexo` has open, as
    // the engine reports it ("rc" read committed, "snapshot"), sorted.
    // Asked from another attachment: a read on ours would end what it asks about.
    std::vector<std::string> OpenTransactions(int64_t anexo) {
        SqlQuery q(admin_, "SELECT MON$ISOLATION_MODE AS I, MON$READ_ONLY AS RO FROM MON$TRANSACTIONS "
                           "WHERE MON$ATTACHMENT_ID = :ID ORDER BY MON$ISOLATION_MODE");
        q.ParamByName("ID").SetInteger(anexo);
        std::vector<std::string> found;
        for (q.Open(); !q.Eof(); q.Next()) {
            const int mode = q.FieldByName("I").AsInteger();
            std::string kind = mode == 1 ? "snapshot" : mode >= 2 ? "rc" : "consistency";
            if (q.FieldByName("RO").AsInteger() != 1) kind += "/rw";
            found.push_back(kind);
        }
        return found;
    }

    testsupport::TestDatabase db_{"bare", {}};
    SqlConnection conn_{ParamsOf(db_)};
    SqlConnection admin_{ParamsOf(db_)};
};

TEST_F(SqlUnitOfWorkTest, StatementsAreReusedDuringAUnitAndLetGoAtItsEnd) {
    {
        SqlUnitOfWork unidade(conn_);
        EXPECT_TRUE(conn_.InUnitOfWork());
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Count(conn_), 0);  // a new query object each time
        EXPECT_EQ(StatementsOnNota(), 1);
        {
            SqlUnitOfWork aninhada(conn_);
            EXPECT_EQ(Count(conn_), 0);
        }
        // The inner unit's end keeps what the outer one uses.
        EXPECT_TRUE(conn_.InUnitOfWork());
        EXPECT_EQ(StatementsOnNota(), 1);
        // Reads keep no transaction open between statements.
        EXPECT_EQ(Monitored("MON$TRANSACTIONS"), 0);
    }
    EXPECT_FALSE(conn_.InUnitOfWork());
    EXPECT_EQ(StatementsOnNota(), 0);
    EXPECT_EQ(Monitored("MON$TRANSACTIONS"), 0);
    // Outside a unit every statement has its own transaction, as before.
    EXPECT_NE(Transaction(), Transaction());
}

// The connection's own count of statements (what the benchmarks report per
// note): a statement kept by the unit is run again without a prepare.
TEST_F(SqlUnitOfWorkTest, TheConnectionCountsWhatItPreparesAndRuns) {
    const auto antes = conn_.Counts();
    for (int i = 0; i < 3; ++i) Count(conn_);
    Insert(1, "");
    auto agora = conn_.Counts();
    EXPECT_EQ(agora.prepared - antes.prepared, 4u);
    EXPECT_EQ(agora.executed - antes.executed, 4u);
    {
        SqlUnitOfWork unidade(conn_);
        for (int i = 0; i < 3; ++i) Count(conn_);
        Insert(2, "");
        Insert(3, "x");
    }
    const auto depois = conn_.Counts();
    EXPECT_EQ(depois.prepared - agora.prepared, 2u);
    EXPECT_EQ(depois.executed - agora.executed, 5u);
    conn_.ExecuteDirect("DELETE FROM NOTA");
    EXPECT_EQ(conn_.Counts().executed - depois.executed, 1u);
}

TEST_F(SqlUnitOfWorkTest, ManyDistinctStatementsStayBounded) {
    SqlUnitOfWork unidade(conn_);
    for (int i = 0; i < 300; ++i) {
        SqlQuery q(conn_, "SELECT NUMERO FROM NOTA WHERE NUMERO = " + std::to_string(i));
        q.Open();
        EXPECT_TRUE(q.Eof());
    }
    EXPECT_LE(StatementsOnNota(), 128);
}

TEST_F(SqlUnitOfWorkTest, AReadSeesWhatTheConnectionAndOthersWroteBefore) {
    SqlUnitOfWork unidade(conn_);
    EXPECT_EQ(Count(conn_), 0);
    Insert(1, "");  // a write of its own transaction, committed at once
    EXPECT_EQ(Count(conn_), 1);
    conn_.ExecuteDirect("INSERT INTO NOTA (NUMERO) VALUES (2)");
    EXPECT_EQ(Count(conn_), 2);
    // Inside an explicit transaction reads run in it and see its writes.
    conn_.StartTransaction();
    Insert(3, "");
    EXPECT_EQ(Count(conn_), 3);
    EXPECT_EQ(Count(admin_), 2);
    conn_.Rollback();
    EXPECT_EQ(Count(conn_), 2);
    // Another connection's commit is seen (read committed).
    admin_.ExecuteDirect("INSERT INTO NOTA (NUMERO) VALUES (4)");
    EXPECT_EQ(Count(conn_), 3);
    // A generator moves inside a read.
    SqlQuery gen(conn_, "SELECT GEN_ID(G_NOTA, 1) AS G FROM RDB$DATABASE");
    gen.Open();
    EXPECT_EQ(gen.FieldByName("G").AsInteger(), 1);
    gen.Open();
    EXPECT_EQ(gen.FieldByName("G").AsInteger(), 2);
}

TEST_F(SqlUnitOfWorkTest, ASelectableProcedureThatWritesRunsInAWriteTransaction) {
    SqlUnitOfWork unidade(conn_);
    SqlQuery q(conn_, "SELECT NUMERO FROM NOTAS_REGISTRADAS");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NUMERO").AsInteger(), 1);
    q.Close();
    SqlQuery log(admin_, "SELECT COUNT(*) AS N FROM LOG_NOTA");
    log.Open();
    EXPECT_EQ(log.FieldByName("N").AsInteger(), 1);
}

TEST_F(SqlUnitOfWorkTest, OwnDdlLetsGoOfTheKeptStatements) {
    SqlUnitOfWork unidade(conn_);
    EXPECT_EQ(Count(conn_), 0);
    SqlQuery vivo(conn_, "SELECT NUMERO FROM NOTA");  // alive, its statement held, no cursor open
    vivo.Open();
    EXPECT_TRUE(vivo.Eof());
    EXPECT_EQ(StatementsOnNota(), 2);
    conn_.ExecuteDirect("ALTER TABLE NOTA ADD OBS VARCHAR(10)");
    SqlQuery ddl(conn_, "DROP TABLE AVULSA");
    EXPECT_NO_THROW(ddl.ExecSQL());
    // The altered table is read with its new column.
    SqlQuery q(conn_, "SELECT * FROM NOTA");
    q.Open();
    EXPECT_TRUE(q.HasColumn("OBS"));
    vivo.Open();  // prepared again
    EXPECT_TRUE(vivo.Eof());
    q.Close();
    vivo.Close();
    conn_.ExecuteDirect("DROP TABLE NOTA");
    EXPECT_THROW(Count(conn_), Erro);
}

TEST_F(SqlUnitOfWorkTest, DdlThatTheTextDoesNotShowIsTriedAgainAfterLettingGo) {
    SqlUnitOfWork unidade(conn_);
    EXPECT_EQ(Count(conn_), 0);
    EXPECT_EQ(StatementsOnNota(), 1);
    // The drop runs inside a block: the first attempt meets the kept statement.
    SqlQuery bloco(conn_, "EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'DROP TABLE NOTA'; END");
    EXPECT_NO_THROW(bloco.ExecSQL());
    EXPECT_THROW(Count(conn_), Erro);
}

TEST_F(SqlUnitOfWorkTest, DdlBlockedByAnOpenCursorFailsWithTheEngineTextAndTheConnectionGoesOn) {
    Insert(1, "");
    Insert(2, "");
    SqlUnitOfWork unidade(conn_);
    SqlQuery aberta(conn_, "SELECT NUMERO FROM NOTA ORDER BY NUMERO");
    aberta.Open();
    ASSERT_FALSE(aberta.Eof());
    try {
        conn_.ExecuteDirect("DROP TABLE NOTA");
        FAIL() << "the table was dropped under an open cursor";
    } catch (const Erro& e) {
        EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
    }
    aberta.Next();
    EXPECT_EQ(aberta.FieldByName("NUMERO").AsInteger(), 2);
    EXPECT_EQ(Count(conn_), 2);
}

TEST_F(SqlUnitOfWorkTest, AnotherConnectionsDropGoesThroughOnceTheUnitHasEnded) {
    {
        SqlUnitOfWork unidade(conn_);
        EXPECT_EQ(Count(conn_), 0);
        // Held by this unit: the other attachment's drop would wait.
        EXPECT_NE(DropWaitingBriefly(db_.path().string(), "NOTA"), "");
    }
    EXPECT_EQ(DropWaitingBriefly(db_.path().string(), "NOTA"), "");
    EXPECT_THROW(Count(conn_), Erro);
}

TEST_F(SqlUnitOfWorkTest, ConnectionLostWhileStatementsAreKept) {
    Insert(1, "<a/>");
    SqlUnitOfWork unidade(conn_);
    EXPECT_EQ(Count(conn_), 1);
    SqlQuery xml(conn_, "SELECT XML FROM NOTA");
    xml.Open();
    SqlQuery kill(admin_, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    kill.ExecSQL();
    // The first statement finds the attachment gone and fails with the engine's text.
    EXPECT_THROW(Count(conn_), Erro);
    EXPECT_FALSE(conn_.Connected());
    // The next one attaches again and prepares afresh.
    EXPECT_EQ(Count(conn_), 1);
    EXPECT_EQ(Count(conn_), 1);
    xml.Open();
    EXPECT_EQ(xml.FieldByName("XML").AsString(), "<a/>");
}

TEST_F(SqlUnitOfWorkTest, TextBlobsAreFetchedWhenFirstReadAndStayReadable) {
    conn_.StartTransaction();
    for (int i = 1; i <= 30; ++i) Insert(i, i % 7 == 0 ? "" : "<nota n=\"" + std::to_string(i) + "\"/>");
    conn_.Commit();
    const auto expected = [](int i) { return i % 7 == 0 ? std::string() : "<nota n=\"" + std::to_string(i) + "\"/>"; };

    struct Case {
        const char* name;
        bool unit;
        bool transaction;
    };
    for (const Case& c : {Case{"autocommit", false, false}, Case{"unit", true, false}, Case{"explicit", true, true}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SqlUnitOfWork> unidade;
        if (c.unit) unidade = std::make_unique<SqlUnitOfWork>(conn_);
        if (c.transaction) conn_.StartTransaction();
        SqlQuery q(conn_, "SELECT NUMERO, XML FROM NOTA ORDER BY NUMERO");
        q.Open();
        std::vector<SqlField> copies;
        int n = 0;
        for (; !q.Eof(); q.Next()) {
            ++n;
            EXPECT_EQ(q.FieldByName("XML").IsNull(), n % 7 == 0);
            if (n % 10 == 3) {
                EXPECT_EQ(q.FieldByName("XML").AsString(), expected(n));
            }
            if (n % 10 == 5) copies.push_back(q.FieldByName("XML"));  // a copy keeps its value
        }
        EXPECT_EQ(n, 30);
        // The last row stays readable after the end of the result, of the
        // transaction and of the unit.
        if (c.transaction) conn_.Commit();
        unidade.reset();
        EXPECT_EQ(q.FieldByName("XML").AsString(), expected(30));
        ASSERT_EQ(copies.size(), 3u);
        for (size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(copies[i].AsString(), expected(static_cast<int>(i) * 10 + 5));

        // A row read while its cursor is cut short by the unit's end keeps
        // its blob; the rows not read yet are lost, so the next read says so
        // instead of ending the loop as if the result were over.
        if (c.unit && !c.transaction) {
            auto outra = std::make_unique<SqlUnitOfWork>(conn_);
            q.Open();
            q.Next();
            outra.reset();
            EXPECT_FALSE(q.Eof());
            EXPECT_EQ(q.FieldByName("NUMERO").AsInteger(), 2);
            EXPECT_EQ(q.FieldByName("XML").AsString(), expected(2));
            for (int vez = 0; vez < 2; ++vez) {
                try {
                    q.Next();
                    ADD_FAILURE() << "a read past the unit's end went on quietly";
                } catch (const Erro& e) {
                    EXPECT_NE(std::string(e.what()).find("unidade de trabalho"), std::string::npos) << e.what();
                }
            }
            EXPECT_EQ(q.FieldByName("NUMERO").AsInteger(), 2);
            // Run again, the query reads its whole result.
            n = 0;
            for (q.Open(); !q.Eof(); q.Next()) ++n;
            EXPECT_EQ(n, 30);
        }
    }
}

// A unit's reads run in read-only transactions that live as long as a
// cursor reads in them: cursors open together share them, and none is left
// open between statements (the program may then wait minutes on something
// outside the database), whether a read or a write ran last.
TEST_F(SqlUnitOfWorkTest, AUnitsReadsHoldNoTransactionBetweenStatements) {
    Insert(1, "<a/>");
    Insert(2, "<b/>");
    SqlUnitOfWork unidade(conn_);
    const int64_t anexo = AttachmentId();
    auto abertas = [&] {
        SqlQuery q(admin_, "SELECT MON$READ_ONLY AS RO FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = :ID");
        q.ParamByName("ID").SetInteger(anexo);
        std::vector<int> somenteLeitura;
        for (q.Open(); !q.Eof(); q.Next()) somenteLeitura.push_back(q.FieldByName("RO").AsInteger());
        return somenteLeitura;
    };
    EXPECT_EQ(abertas(), std::vector<int>{});
    {
        SqlQuery notas(conn_, "SELECT CURRENT_TRANSACTION AS T, NUMERO FROM NOTA ORDER BY NUMERO");
        notas.Open();
        EXPECT_EQ(abertas(), std::vector<int>{1});
        EXPECT_EQ(Transaction(), notas.FieldByName("T").AsInt64());  // shared while both read
        // A result with blobs reads in the unit's read-only snapshot, which
        // lasts while the unit reads.
        SqlQuery xml(conn_, "SELECT CURRENT_TRANSACTION AS T, XML FROM NOTA ORDER BY NUMERO");
        xml.Open();
        EXPECT_EQ(abertas(), (std::vector<int>{1, 1}));
        EXPECT_NE(xml.FieldByName("T").AsInt64(), notas.FieldByName("T").AsInt64());
        xml.Next();
        EXPECT_EQ(xml.FieldByName("XML").AsString(), "<b/>");
        xml.Next();
        EXPECT_TRUE(xml.Eof());
        EXPECT_EQ(abertas(), std::vector<int>{1});  // the snapshot ended with its cursor
        notas.Next();
        notas.Next();
        EXPECT_TRUE(notas.Eof());
        EXPECT_EQ(abertas(), std::vector<int>{});
    }
    Insert(3, "");  // a write prepared and run in the unit
    EXPECT_EQ(abertas(), std::vector<int>{});
    EXPECT_EQ(Count(conn_), 3);
    EXPECT_EQ(abertas(), std::vector<int>{});
}

// The unit's blob reads share a snapshot while the unit reads, yet each
// read sees what the connection wrote before it; a cursor open across the
// write goes on in its own snapshot, which ends with it. No other cursor
// is held open meanwhile: nothing keeps that snapshot alive but its cursor.
TEST_F(SqlUnitOfWorkTest, AUnitsBlobReadsSeeWhatItsConnectionWroteBefore) {
    Insert(1, "<a/>");
    Insert(2, "<b/>");
    SqlUnitOfWork unidade(conn_);
    auto xml = [&](int numero) {
        SqlQuery q(conn_, "SELECT XML FROM NOTA WHERE NUMERO = :N");
        q.ParamByName("N").SetInteger(numero);
        q.Open();
        return q.FieldByName("XML").AsString();
    };
    auto grava = [&](int numero, const std::string& texto) {
        SqlQuery q(conn_, "UPDATE NOTA SET XML = :X WHERE NUMERO = :N");
        q.ParamByName("X").SetBlobText(texto);
        q.ParamByName("N").SetInteger(numero);
        q.ExecSQL();
    };
    EXPECT_EQ(xml(1), "<a/>");
    SqlQuery aberta(conn_, "SELECT NUMERO, XML FROM NOTA ORDER BY SITUACAO, NUMERO");
    aberta.Open();
    grava(1, "<a2/>");
    EXPECT_EQ(xml(1), "<a2/>");
    conn_.StartTransaction();
    grava(2, "<b2/>");
    conn_.Commit();
    EXPECT_EQ(xml(2), "<b2/>");
    aberta.Next();
    EXPECT_EQ(aberta.FieldByName("XML").AsString(), "<b/>");
    aberta.Next();
    EXPECT_TRUE(aberta.Eof());
    EXPECT_EQ(Monitored("MON$TRANSACTIONS"), 0);
}

// A row read keeps its blob readable while another connection replaces it
// and the old version is swept: the read must hold back the sweep until the
// blob is fetched, also when the writer's transaction began before the read
// (read committed alone would let the old version go once the writer
// commits). A sorted result holds its rows, blob ids included, from the
// moment it is opened, so the rows after the first are the ones at risk. In
// an explicit transaction its own isolation decides: only a writer that
// starts later is covered there.
TEST_F(SqlUnitOfWorkTest, ABlobReadSurvivesAnotherConnectionReplacingIt) {
    Insert(1, "<nota antiga 1/>");
    Insert(2, "<nota antiga 2/>");
    struct Caso {
        const char* nome;
        bool unidade;
        bool transacao;
        bool escritorAntes;  // the writer's transaction begins before the read
    };
    const Caso casos[] = {
        {"unit, writer after", true, false, false},       {"unit, writer before", true, false, true},
        {"autocommit, writer after", false, false, false}, {"autocommit, writer before", false, false, true},
        {"explicit, writer after", false, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto grava = [&](int numero, const std::string& xml) {
            SqlQuery troca(admin_, "UPDATE NOTA SET XML = :X WHERE NUMERO = :N");
            troca.ParamByName("X").SetBlobText(xml);
            troca.ParamByName("N").SetInteger(numero);
            troca.ExecSQL();
        };
        grava(1, "<nota antiga 1/>");
        grava(2, "<nota antiga 2/>");
        if (c.escritorAntes) {
            admin_.StartTransaction();
            grava(1, "<nota nova 1/>");
        }
        std::unique_ptr<SqlUnitOfWork> unidade;
        if (c.unidade) unidade = std::make_unique<SqlUnitOfWork>(conn_);
        if (c.transacao) conn_.StartTransaction();
        SqlQuery q(conn_, "SELECT NUMERO, XML FROM NOTA ORDER BY SITUACAO, NUMERO");
        try {
            q.Open();
            ASSERT_FALSE(q.Eof());
            if (c.escritorAntes) {
                grava(2, "<nota nova 2/>");
                admin_.Commit();
            } else {
                grava(1, "<nota nova 1/>");
                grava(2, "<nota nova 2/>");
            }
            // A full read of the table sweeps the versions nobody holds.
            for (int i = 0; i < 3; ++i) Count(admin_);
            EXPECT_EQ(q.FieldByName("XML").AsString(), "<nota antiga 1/>");
            q.Next();
            ASSERT_FALSE(q.Eof());
            EXPECT_EQ(q.FieldByName("NUMERO").AsInteger(), 2);
            EXPECT_EQ(q.FieldByName("XML").AsString(), "<nota antiga 2/>");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        if (admin_.InTransaction()) admin_.Rollback();
        q.Close();
        if (c.transacao) conn_.Commit();
    }
}

// The lifetime rules of a unit's reading transactions, case by case: a
// cursor over blobs reads every row although, between its rows, the
// connection writes (which retires the snapshot the cursor reads in) and
// another read of the unit ends; once the last cursor is done no
// transaction is left. Write kind x other read x cursors held.
TEST_F(SqlUnitOfWorkTest, ACursorReadsEveryRowWhateverTheUnitWritesAndReadsBetweenThem) {
    for (int n = 1; n <= 5; ++n) Insert(n, "<nota " + std::to_string(n) + "/>");
    const int64_t anexo = AttachmentId();
    enum class Escrita { Update, ExecuteDirect, TransacaoExplicita };
    enum class Leitura { SelectSemBlob, SelectComBlob, PreparoDeOutraInstrucao };
    int preparo = 0;  // a text never prepared before, each time
    for (Escrita escrita : {Escrita::Update, Escrita::ExecuteDirect, Escrita::TransacaoExplicita})
        for (Leitura leitura : {Leitura::SelectSemBlob, Leitura::SelectComBlob, Leitura::PreparoDeOutraInstrucao})
            for (int cursores : {1, 2}) {
                SCOPED_TRACE("write " + std::to_string(static_cast<int>(escrita)) + ", other read " +
                             std::to_string(static_cast<int>(leitura)) + ", cursors " + std::to_string(cursores));
                SqlUnitOfWork unidade(conn_);
                const auto escreve = [&](int numero) {
                    const std::string situacao = "\"" + std::string(1, static_cast<char>('A' + numero)) + "\"";
                    const std::string update = "UPDATE NOTA SET SITUACAO = " + situacao + " WHERE NUMERO = ";
                    switch (escrita) {
                        case Escrita::Update: {
                            SqlQuery q(conn_, "UPDATE NOTA SET SITUACAO = :S WHERE NUMERO = :N");
                            q.ParamByName("S").SetString(std::string(1, static_cast<char>('A' + numero)));
                            q.ParamByName("N").SetInteger(numero);
                            q.ExecSQL();
                            break;
                        }
                        case Escrita::ExecuteDirect: conn_.ExecuteDirect(update + std::to_string(numero)); break;
                        case Escrita::TransacaoExplicita:
                            conn_.StartTransaction();
                            conn_.ExecuteDirect(update + std::to_string(numero));
                            conn_.Commit();
                            break;
                    }
                };
                const auto outraLeitura = [&](int numero) {
                    switch (leitura) {
                        case Leitura::SelectSemBlob: EXPECT_EQ(Count(conn_), 5); break;
                        case Leitura::SelectComBlob: {
                            SqlQuery q(conn_, "SELECT XML FROM NOTA WHERE NUMERO = :N");
                            q.ParamByName("N").SetInteger(numero);
                            q.Open();
                            EXPECT_EQ(q.FieldByName("XML").AsString(), "<nota " + std::to_string(numero) + "/>");
                            break;
                        }
                        case Leitura::PreparoDeOutraInstrucao: {
                            SqlQuery q(conn_, "DELETE FROM AVULSA WHERE A = " + std::to_string(++preparo));
                            q.ExecSQL();
                            break;
                        }
                    }
                };
                std::vector<std::unique_ptr<SqlQuery>> notas;
                for (int c = 0; c < cursores; ++c) {
                    notas.push_back(std::make_unique<SqlQuery>(conn_, "SELECT NUMERO, XML FROM NOTA ORDER BY NUMERO"));
                    notas.back()->Open();
                }
                std::vector<int> lidas(static_cast<size_t>(cursores), 0);
                for (int c = 0; c < cursores; ++c) {
                    SqlQuery& q = *notas[static_cast<size_t>(c)];
                    for (; !q.Eof(); q.Next()) {
                        const int numero = q.FieldByName("NUMERO").AsInteger();
                        EXPECT_EQ(numero, ++lidas[static_cast<size_t>(c)]);
                        EXPECT_EQ(q.FieldByName("XML").AsString(), "<nota " + std::to_string(numero) + "/>");
                        escreve(numero);
                        outraLeitura(numero);
                    }
                }
                EXPECT_EQ(lidas, std::vector<int>(static_cast<size_t>(cursores), 5));
                EXPECT_EQ(OpenTransactions(anexo), std::vector<std::string>{});
            }
}

// Each reading transaction of a unit ends on its own, when its own last
// cursor ends, also when its read fails before a cursor opened: what is
// left open is what the cursor still held reads in, and nothing else.
TEST_F(SqlUnitOfWorkTest, EachReadingTransactionEndsWithItsOwnLastCursor) {
    for (int n = 1; n <= 3; ++n) Insert(n, "<nota " + std::to_string(n) + "/>");
    const int64_t anexo = AttachmentId();
    using Lista = std::vector<std::string>;
    struct Leitura {
        const char* nome;
        const char* sql;
        std::function<void(SqlQuery&)> parametros;
        bool falha;
    };
    const Leitura leituras[] = {
        {"plain read", "SELECT NUMERO FROM NOTA WHERE NUMERO = 2", {}, false},
        {"blob read", "SELECT XML FROM NOTA WHERE NUMERO = 2", {}, false},
        {"blob read, a parameter WIN1252 cannot hold", "SELECT XML FROM NOTA WHERE SITUACAO = :S",
         [](SqlQuery& q) { q.ParamByName("S").SetString("\u4E2D"); }, true},
        {"blob read, the engine fails at open", "SELECT XML FROM NOTA WHERE NUMERO = :N",
         [](SqlQuery& q) { q.ParamByName("N").SetString("dois"); }, true},
    };
    struct Mantido {
        const char* nome;
        const char* sql;  // nullptr: no cursor held
        Lista aberta;     // what it reads in
    };
    const Mantido mantidos[] = {
        {"nothing held", nullptr, {}},
        {"a plain cursor held", "SELECT NUMERO FROM NOTA ORDER BY NUMERO", {"rc"}},
        {"a blob cursor held", "SELECT NUMERO, XML FROM NOTA ORDER BY NUMERO", {"snapshot"}},
    };
    for (const Mantido& m : mantidos)
        for (const Leitura& l : leituras) {
            SCOPED_TRACE(std::string(m.nome) + ", " + l.nome);
            SqlUnitOfWork unidade(conn_);
            SqlQuery mantida(conn_, m.sql ? m.sql : "");
            if (m.sql) {
                mantida.Open();
                ASSERT_FALSE(mantida.Eof());
            }
            {
                SqlQuery q(conn_, l.sql);
                if (l.parametros) l.parametros(q);
                if (l.falha) {
                    EXPECT_THROW(q.Open(), Erro);
                } else {
                    q.Open();
                    ASSERT_FALSE(q.Eof());
                    q.Next();
                    EXPECT_TRUE(q.Eof());
                }
                EXPECT_EQ(OpenTransactions(anexo), m.aberta);
            }
            EXPECT_EQ(OpenTransactions(anexo), m.aberta);
            if (m.sql) {
                mantida.Next();
                EXPECT_EQ(mantida.FieldByName("NUMERO").AsInteger(), 2);
                mantida.Close();
            }
            EXPECT_EQ(OpenTransactions(anexo), Lista{});
        }
}

// A result whose rows are kept is read once: walked again from the first
// row and by position without running the statement, its transaction
// ended at once (nothing held), blobs included; a query that keeps
// nothing runs again on First.
TEST_F(SqlUnitOfWorkTest, KeptRowsAreReadOnceAndWalkedAgain) {
    for (int n = 1; n <= 4; ++n) Insert(n, n == 3 ? "" : "<xml n=\"" + std::to_string(n) + "\"/>");
    for (bool unidade : {false, true}) {
        SCOPED_TRACE(unidade ? "in a unit of work" : "alone");
        std::unique_ptr<SqlUnitOfWork> u;
        if (unidade) u = std::make_unique<SqlUnitOfWork>(conn_);
        SqlQuery q(conn_, "SELECT NUMERO, XML FROM NOTA WHERE NUMERO > :DE ORDER BY NUMERO");
        q.KeepRows();
        q.ParamByName("DE").SetInteger(1);
        q.Open();
        EXPECT_EQ(q.RowCount(), 3u);
        if (!unidade) {
            EXPECT_EQ(Monitored("MON$TRANSACTIONS"), 0);
        }
        Insert(10 + (unidade ? 1 : 0), "");  // not seen: the rows were read
        for (int volta = 0; volta < 2; ++volta) {
            std::vector<int> lidos;
            for (q.First(); !q.Eof(); q.Next()) lidos.push_back(q.FieldByName("NUMERO").AsInteger());
            EXPECT_EQ(lidos, (std::vector<int>{2, 3, 4}));
        }
        q.GoTo(2);
        EXPECT_EQ(q.FieldByName("XML").AsString(), "<xml n=\"4\"/>");
        q.GoTo(1);
        EXPECT_TRUE(q.FieldByName("XML").IsNull());
        q.GoTo(3);
        EXPECT_TRUE(q.Eof());
        q.Open();  // runs again
        EXPECT_EQ(q.RowCount(), 4u);
        conn_.ExecuteDirect("DELETE FROM NOTA WHERE NUMERO > 4");
    }
    SqlQuery semGuardar(conn_, "SELECT COUNT(*) AS N FROM NOTA");
    semGuardar.Open();
    Insert(20, "");
    semGuardar.First();
    EXPECT_EQ(semGuardar.FieldByName("N").AsInteger(), 5);
    EXPECT_THROW(semGuardar.GoTo(0), Erro);
}

}  // namespace
