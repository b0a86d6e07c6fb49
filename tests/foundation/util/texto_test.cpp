// ctest-label: utils
#include <gtest/gtest.h>

#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

using namespace foundation;

TEST(Texto, Trim) {
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(Trim(std::string("\0x\x01", 3)), "x");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(" ção "), "ção");
}

TEST(Texto, IntegerConversion) {
    struct Row {
        const char* text;
        bool ok;
        int value;
    } rows[] = {
        {"0", true, 0},         {"25", true, 25},           {"-7", true, -7},          {"+8", true, 8},
        {"$1F", true, 31},      {"0x10", true, 16},         {"$FFFFFFFF", true, -1},   {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"", false, 0},           {" 1", false, 0},          {"1 ", false, 0},
        {"1.5", false, 0},      {"abc", false, 0},          {"-", false, 0},           {"$", false, 0},
    };
    for (const auto& r : rows) {
        int v = 12345;
        EXPECT_EQ(TentarTextoParaInteiro(r.text, v), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
    EXPECT_EQ(TextoParaInteiro("587"), 587);
    try {
        TextoParaInteiro("25a");
        FAIL();
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "'25a' is not a valid integer value");
    }
}
