// ctest-label: erp
// ctest-needs: firebird
#include "foundation/erp/unidades.h"

#include <gtest/gtest.h>

#include "foundation/database/sql_connection.h"
#include "support/test_database.h"

using namespace foundation;

namespace {

// Checks the unit look-up of a single shared TUnidadeBO, which takes the connection on each call
// instead of keeping one, so two databases can be queried in turn through the same object.
ConnectionParams ParamsOf(const testsupport::TestDatabase& db) {
    ConnectionParams p;
    p.database = db.path().string();
    return p;
}

TEST(Unidades, LookUpOnTheCallersConnection) {
    testsupport::TestDatabase db;
    db.ExecuteScript(
        "INSERT INTO UNIDADES (UNIDADE, DESCRICAO, FATORCONVERSAO, MULTDIVIDE) VALUES ('DZ  ', 'DUZIA', 12, '');\n"
        "INSERT INTO UNIDADES (UNIDADE, DESCRICAO, FATORCONVERSAO, MULTDIVIDE) VALUES ('KT', NULL, NULL, NULL);\n");
    SqlConnection conn(ParamsOf(db));
    TUnidadeBO& bo = TUnidadeBO::getInstancia();
    EXPECT_EQ(&bo, &TUnidadeBO::getInstancia());

    // The code is given and stored with trailing blanks, but the record returns it as "DZ".
    auto duzia = bo.buscaUnidade("DZ  ", conn);
    ASSERT_NE(duzia, nullptr);
    EXPECT_EQ(duzia->Unidade, "DZ");
    EXPECT_EQ(duzia->Descricao, "DUZIA");
    EXPECT_EQ(duzia->Multdivide, "");  // no letter is supplied
    EXPECT_DOUBLE_EQ(2 * duzia->GetFatorconversao(), 24);

    auto kit = bo.buscaUnidade("KT", conn);
    ASSERT_NE(kit, nullptr);
    // The NULL factor reads as 0, and unlike in a product record it is not replaced by 1.
    EXPECT_DOUBLE_EQ(kit->GetFatorconversao(), 0);  // a factor of 0 stays 0

    EXPECT_EQ(bo.buscaUnidade("XX", conn), nullptr);
    // The apostrophe has to be taken as part of the text; otherwise the statement would break
    // instead of finding nothing.
    EXPECT_EQ(bo.buscaUnidade("U' OR", conn), nullptr);

    // Another database, another connection: the look-up follows the caller.
    testsupport::TestDatabase outra;
    SqlConnection outraConn(ParamsOf(outra));
    // DZ was inserted only into the first database, so a result here would mean the first
    // connection or its rows had been kept.
    EXPECT_EQ(bo.buscaUnidade("DZ  ", outraConn), nullptr);
    ASSERT_NE(bo.buscaUnidade("FD", outraConn), nullptr);
    EXPECT_DOUBLE_EQ(bo.buscaUnidade("FD", outraConn)->GetFatorconversao(), 6);
}

}  // namespace
