// ctest-label: sat-mfe
// ctest-needs: firebird
#include "devices/sat_mfe/log_sat.h"

#include <gtest/gtest.h>

#include <string>

#include "devices/base/fakes_pdv.h"
#include "devices/base/contexto_pdv.h"
#include "devices/sat_mfe/logfuncoessat_dao.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"
#include "support/test_database.h"

using namespace devices::sat_mfe;
using foundation::SqlConnection;
using foundation::SqlQuery;

namespace {

// Only the database path is set; the other parameters keep their defaults.
foundation::ConnectionParams Parametros(const testsupport::TestDatabase& db) {
    foundation::ConnectionParams p;
    p.database = db.path().string();
    return p;
}

// The connection is declared after the database, so it is opened on an existing file and closed
// before that database goes away.
struct Banco {
    testsupport::TestDatabase db;
    SqlConnection conexao{Parametros(db)};
    // The destructor body runs before the members are destroyed, so the context drops a data
    // module pointing at conexao while the connection still exists. It also keeps one test's point
    // of sale out of the next, which may rely on having none.
    ~Banco() { devices::LimparContextoPDV(); }
};

// The point of sale as the call log reads it.
void PontoDeVenda() {
    // The three configuration values end up in the columns CODEMPRESA, PDV and NUMEROSERIE of each
    // row logged afterwards.
    auto config = std::make_shared<devices::TConfigPDV>();
    config->CodEmpresa = "01";
    config->NumeroPDV = "0003";
    config->NumeroSerieSAT = "900004019";
    devices::SetConfigPDV(config);
    devices::SetEstadoPDV(std::make_shared<devices::TEstadoPDV>());
}


TEST(LogSat, InsertsOneRowWithEveryColumn) {
    Banco banco;
    TLogfuncoessat log;
    log.SetCodempresa("01");
    log.SetPdv("0003");
    log.SetNumeroserie("900004019");
    log.SetNumsessao("123456");
    log.SetData(foundation::DateTime::FromParts(2026, 12, 12, 15, 30, 10));
    log.SetNomefuncao("EnviarDadosVenda");
    log.SetHora("15:30:10.250");
    // 3000 characters of filler show that a long answer is stored whole; the last check compares
    // it with the text that was set.
    log.SetRetorno_sat("123456|06000|0000|" + std::string(3000, 'x'));
    EXPECT_TRUE(TLogfuncoessatDao(banco.conexao).inserir(log));

    SqlQuery q(banco.conexao, "SELECT * FROM LOGFUNCOESSAT");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("CODEMPRESA").AsString(), "01");
    EXPECT_EQ(q.FieldByName("PDV").AsString(), "0003");
    EXPECT_EQ(q.FieldByName("NUMEROSERIE").AsString(), "900004019");
    EXPECT_EQ(q.FieldByName("NUMSESSAO").AsString(), "123456");
    // The moment was set with 15:30:10, but DATA gives back the date alone; the time of day is
    // kept as text in HORA.
    EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), foundation::DateTime::FromParts(2026, 12, 12));
    EXPECT_EQ(q.FieldByName("NOMEFUNCAO").AsString(), "EnviarDadosVenda");
    EXPECT_EQ(q.FieldByName("HORA").AsString(), "15:30:10.250");
    EXPECT_EQ(q.FieldByName("RETORNO_SAT").AsString(), log.GetRetorno_sat());
}

TEST(LogSat, ARefusedInsertRaisesTheDaoTextAndTheCallLogSwallowsIt) {
    Banco banco;
    // Without its table the insert must fail, and only this test's own database is touched.
    banco.conexao.ExecuteDirect("DROP TABLE LOGFUNCOESSAT");
    TLogfuncoessat log;
    try {
        TLogSat::getInstancia().gravarLog(log, &banco.conexao);
        FAIL() << "no failure";
    } catch (const foundation::Erro& e) {
        // rfind with position 0 returns 0 only if the message starts with this text, so the
        // database's own reason may follow freely. The \r between the two parts belongs to the
        // expected message.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao gravar log do SAT. Motivo: Ocorreu um erro ao tentar inserir "
                                              "os dados da TLogfuncoessatDao.\rMotivo: ",
                                              0),
                  0u)
            << e.what();
    }
    // Needed for the next check to mean anything: without a point of sale GravarLogFuncaoSAT
    // writes nothing, and so would never reach the missing table.
    PontoDeVenda();
    EXPECT_NO_THROW(GravarLogFuncaoSAT("EnviarDadosVenda", "1|06000|", &banco.conexao));
}

// Four calls, two rows: the calls lacking a point of sale or a connection must leave no trace,
// which the final Eof check confirms.
TEST(LogSat, EachEvaluatedAnswerIsOneRow) {
    Banco banco;
    // two answers in one second: their times differ by the milliseconds
    foundation::ScopedClock relogio(foundation::DateTime::FromParts(2026, 12, 12, 15, 30, 10, 120));
    GravarLogFuncaoSAT("EnviarDadosVenda", "1|06000", &banco.conexao);  // no point of sale: nothing
    PontoDeVenda();
    GravarLogFuncaoSAT("EnviarDadosVenda", "4711|06000|0000|ok|", &banco.conexao);
    // Only the milliseconds move, from 120 to 985, so HORA alone tells the two rows apart in time.
    relogio.SetNow(foundation::DateTime::FromParts(2026, 12, 12, 15, 30, 10, 985));
    GravarLogFuncaoSAT("EnviarDadosVenda", "1|06000");  // neither a connection nor a data module: nothing
    // without the caller's connection, the data module's
    auto dm = std::make_shared<testdevices::FakeDmPDV>();
    // A plain pointer to banco's connection, which stays valid because Banco clears the context
    // before closing it.
    dm->conexao = &banco.conexao;
    devices::SetDmPDV(dm);
    // The session is the text before the first bar. Here that is empty, and the row is still
    // written with an empty NUMSESSAO.
    GravarLogFuncaoSAT("CancelarUltimaVenda", "|07001|erro");  // empty session kept

    // Sorting by function name in descending order puts EnviarDadosVenda before
    // CancelarUltimaVenda, so the checks below do not depend on the order in which the database
    // returns rows.
    SqlQuery q(banco.conexao, "SELECT * FROM LOGFUNCOESSAT ORDER BY NOMEFUNCAO DESC");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NUMSESSAO").AsString(), "4711");
    EXPECT_EQ(q.FieldByName("CODEMPRESA").AsString(), "01");
    EXPECT_EQ(q.FieldByName("PDV").AsString(), "0003");
    EXPECT_EQ(q.FieldByName("NUMEROSERIE").AsString(), "900004019");
    EXPECT_EQ(q.FieldByName("RETORNO_SAT").AsString(), "4711|06000|0000|ok|");
    EXPECT_EQ(q.FieldByName("HORA").AsString(), "15:30:10.120");
    EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), foundation::DateTime::FromParts(2026, 12, 12));
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NUMSESSAO").AsString(), "");
    EXPECT_EQ(q.FieldByName("NOMEFUNCAO").AsString(), "CancelarUltimaVenda");
    EXPECT_EQ(q.FieldByName("HORA").AsString(), "15:30:10.985");
    q.Next();
    EXPECT_TRUE(q.Eof());
}

}  // namespace
