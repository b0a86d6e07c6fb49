// ctest-label: foundation
// ctest-needs: firebird
// The translator on the messages the engine really gives through our query
// wrapper.
#include <gtest/gtest.h>

#include <ibase.h>

#include <future>

#include "foundation/database/firebird_client.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/database/traduzir_erro_banco.h"
#include "foundation/util/errors.h"
#include "support/test_database.h"

using namespace foundation;

namespace {

const std::string kDuplicado =
    "O registro não pode ser gravado, os dados informados estão duplicados.\rFavor acionar o suporte técnico.";
const std::string kBloqueio =
    "Interrompa o processo que está executando, está sendo executada uma ação no mesmo registro e isto está causando "
    "impacto para gravar os dados. Certifique-se de que não há outro usuário realizando o mesmo processo antes de "
    "efetuar uma nova tentativa.";

class TraduzirErroBancoNoMotor : public ::testing::Test {
protected:
    void SetUp() override {
        db_.ExecuteScript(
            "CREATE TABLE COMPLNFCE (CODEMPRESA INTEGER NOT NULL, NUMNOTA INTEGER NOT NULL, STATUS CHAR(1) NOT NULL, "
            "PRIMARY KEY (CODEMPRESA, NUMNOTA));\nCOMMIT;\nINSERT INTO COMPLNFCE VALUES (1, 10, \"T\");\n");
        conn_.Open();
    }

    static ConnectionParams Params(const testsupport::TestDatabase& db) {
        ConnectionParams p;
        p.database = db.path().string();
        return p;
    }

    std::string Falha(const std::string& sql) {
        SqlQuery q(conn_, sql);
        try {
            q.ExecSQL();
        } catch (const Erro& e) {
            return e.what();
        }
        ADD_FAILURE() << "no failure: " << sql;
        return "";
    }

    // An empty database: the test makes its own small COMPLNFCE.
    testsupport::TestDatabase db_{"vazio", {}};
    SqlConnection conn_{Params(db_)};
};

TEST_F(TraduzirErroBancoNoMotor, NullAndDuplicateKey) {
    EXPECT_EQ(TraduzirErroBanco(Falha("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNOTA) VALUES (1, 11)")),
              "O registro não pode ser gravado, o campo 'COMPLNFCE.STATUS' possui um valor inválido. Localize o campo "
              "e destaque um valor correto. ");
    EXPECT_EQ(TraduzirErroBanco(Falha("INSERT INTO COMPLNFCE VALUES (1, 10, \"A\")")), kDuplicado);
    EXPECT_EQ(TraduzirErroBanco(Falha("UPDATE COMPLNFCE SET STATUS = \"TT\"")).rfind("A informação preenchida", 0), 0u);
    EXPECT_EQ(TraduzirErroBanco(Falha("UPDATE NFSAIDC SET STATUS = \"T\"")).rfind("O Banco de Dados está com a estrutura", 0),
              0u);
    EXPECT_EQ(TraduzirErroBanco(Falha("UPDATE COMPLNFCE SET CHAVE = \"T\"")),
              "Campo não existe. Verificar integridade dos metadados no painel cliente.");
}

// Our transactions wait for a lock; a writer that does not wait (another
// program of the shop) gets the lock conflict the translator explains.
TEST_F(TraduzirErroBancoNoMotor, LockConflictOfANoWaitWriter) {
    conn_.StartTransaction();
    SqlQuery upd(conn_, "UPDATE COMPLNFCE SET STATUS = \"A\" WHERE NUMNOTA = 10");
    upd.ExecSQL();

    SqlConnection outra(Params(db_));
    outra.Open();
    auto& att = *outra.impl().attachment;
    // A transaction that does not wait and reserves the table for itself.
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait, isc_tpb_lock_write, 9, 'C', 'O', 'M', 'P', 'L', 'N', 'F', 'C', 'E',
                                 isc_tpb_protected};
    fb::Status st;
    std::string mensagem;
    try {
        Firebird::ITransaction* tra = att.startTransaction(&st, sizeof tpb, tpb);
        att.execute(&st, tra, 0, "UPDATE COMPLNFCE SET STATUS = 'D' WHERE NUMNOTA = 10", 1, nullptr, nullptr, nullptr,
                    nullptr);
        tra->rollback(&st);
    } catch (const Firebird::FbException& e) {
        mensagem = fb::MessageOf(e.getStatus());
    }
    conn_.Rollback();
    EXPECT_NE(mensagem.find("lock conflict on no wait transaction"), std::string::npos) << mensagem;
    EXPECT_EQ(TraduzirErroBanco(mensagem), kBloqueio);
}

// With our waiting transactions the second writer waits and, when the first
// commits, gets the engine's update conflict: no row of the table matches
// it, so the user sees the engine's text.
TEST_F(TraduzirErroBancoNoMotor, UpdateConflictAfterWaitingStaysAsTheEngineSaysIt) {
    conn_.StartTransaction();
    SqlQuery upd(conn_, "UPDATE COMPLNFCE SET STATUS = \"A\" WHERE NUMNOTA = 10");
    upd.ExecSQL();
    SqlConnection outra(Params(db_));
    outra.Open();
    auto segunda = std::async(std::launch::async, [&] {
        SqlQuery q(outra, "UPDATE COMPLNFCE SET STATUS = \"D\" WHERE NUMNOTA = 10");
        try {
            q.ExecSQL();
            return std::string();
        } catch (const Erro& e) {
            return std::string(e.what());
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    conn_.Commit();
    std::string mensagem = segunda.get();
    EXPECT_NE(mensagem.find("update conflicts with concurrent update"), std::string::npos) << mensagem;
    EXPECT_EQ(TraduzirErroBanco(mensagem), mensagem);
}

}  // namespace
