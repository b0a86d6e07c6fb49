// ctest-label: cancellation
// ctest-needs: firebird
#include "emission/xml/data_hora_utc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "foundation/database/sql_connection.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/util/errors.h"
#include "support/test_database.h"

using namespace emission;
using foundation::DateTime;

namespace {

// Checks the date-time text with UTC offset that FormatarDataHoraUTC builds from a state, a
// connection and a local moment. One test walks a table of states and PARADIV values under a fixed
// machine zone; the other leaves out the PARADIV script so that the call fails. Parametros turns
// the temporary database into connection parameters. The TParametrosBO instance outlives a single
// case, so it is destroyed before each conversion in the table and again after each test.
foundation::ConnectionParams Parametros(const testsupport::TestDatabase& db) {
    foundation::ConnectionParams p;
    p.database = db.path().string();
    p.user = db.user();
    p.password = db.password();
    return p;
}

// The machine's time zone for the life of the object.
class ZonaDaMaquina {
public:
    explicit ZonaDaMaquina(const char* tz) {
        // getenv's pointer may stop being valid once setenv runs, so the text is copied first. An
        // unset TZ leaves anterior_ empty, which tells the destructor to unset it again.
        if (const char* antes = std::getenv("TZ")) anterior_ = antes;
        setenv("TZ", tz, 1);
        // The C library takes up the new TZ here.
        tzset();
    }
    ~ZonaDaMaquina() {
        if (anterior_.empty()) unsetenv("TZ");
        else setenv("TZ", anterior_.c_str(), 1);
        tzset();
    }

private:
    std::string anterior_;
};

class DataHoraUTC : public testing::Test {
protected:
    void TearDown() override { foundation::TParametrosBO::DestroyInstancia(); }
};

}  // namespace

// The state's offset, or the machine's when PARADIV asks for it; the
// daylight-saving switch of the state rule is read only inside its window.
TEST_F(DataHoraUTC, StateOrMachineOffset) {
    testsupport::TestDatabase db("cancelamento_fuso", {"schema/120_paradiv.sql", "schema/401_fusohorario.sql"});
    foundation::SqlConnection conexao(Parametros(db));
    conexao.Open();
    ZonaDaMaquina zona("UTC+5");  // POSIX sign: five hours behind UTC
    const DateTime momento = DateTime::FromParts(2024, 3, 5, 4, 7, 9);
    struct {
        const char* uf;
        const char* paradiv;  // nullptr: no FUSOHORARIOWINDOWS row
        const char* esperado;
    } casos[] = {
        {"SP", nullptr, "2024-03-05T04:07:09-03:00"},
        {"AC", nullptr, "2024-03-05T04:07:09-05:00"},
        {"AM", "0", "2024-03-05T04:07:09-04:00"},
        {"AM", "2", "2024-03-05T04:07:09-04:00"},
        {"AM", "1", "2024-03-05T04:07:09-05:00"},
        {"", "1", "2024-03-05T04:07:09-05:00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " / " + (c.paradiv ? c.paradiv : "no row"));
        conexao.ExecuteDirect("DELETE FROM PARADIV");
        // With nullptr the table stays empty, and the state rule applies just as with "0" and "2".
        if (c.paradiv)
            conexao.ExecuteDirect(std::string("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES "
                                              "('FUSOHORARIOWINDOWS', 'I', ") +
                                  c.paradiv + ")");
        // Drops parameters read in the previous case, so the row just written is the one that
        // counts.
        foundation::TParametrosBO::DestroyInstancia();
        EXPECT_EQ(FormatarDataHoraUTC(c.uf, conexao, momento), c.esperado);
    }
}

TEST_F(DataHoraUTC, FailureNamesTheDateTime) {
    testsupport::TestDatabase db("cancelamento_fuso_sem_paradiv", {"schema/401_fusohorario.sql"});
    foundation::SqlConnection conexao(Parametros(db));
    conexao.Open();
    try {
        FormatarDataHoraUTC("SP", conexao, DateTime::FromParts(2024, 3, 5, 14, 7, 9));
        FAIL() << "no failure";
    } catch (const foundation::Erro& e) {
        // rfind with start 0 can match at position 0 alone, so this tests a prefix; the size check
        // below shows that a cause follows it.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao converter data :05/03/2024 14:07:09", 0), 0u) << e.what();
        EXPECT_GT(std::string(e.what()).size(), std::string("Erro ao converter data :05/03/2024 14:07:09").size());
    }
}
