// ctest-label: foundation
// ctest-needs: firebird
#include <gtest/gtest.h>

#include "support/test_database.h"

// The fixture every database test stands on: a dialect-1 WIN1252 file per test.
TEST(TestDatabase, EachTestGetsItsOwnCopyOfTheTemplate) {
    testsupport::TestDatabase a;
    testsupport::TestDatabase b;
    EXPECT_NE(a.path(), b.path());
    EXPECT_TRUE(std::filesystem::exists(a.path()));
    a.ExecuteScript("CREATE TABLE ONLY_IN_A (X VARCHAR(5)); COMMIT; INSERT INTO ONLY_IN_A VALUES (\"abc\");");
    EXPECT_THROW(b.ExecuteScript("INSERT INTO ONLY_IN_A VALUES (\"abc\");"), std::runtime_error);
}
