// ctest-label: utils
#include "foundation/util/texto.h"

#include <gtest/gtest.h>

#include <limits>

#include "foundation/util/errors.h"

using namespace foundation;

// Positions are 1-based and count characters; out-of-range arguments are
// clamped the way the rest of the program expects.
TEST(Texto, CopyAndPosClampLikeTheOriginalPlatform) {
    struct {
        const char* texto;
        int indice, quantidade;
        const char* esperado;
    } copias[] = {
        {"abcdef", 1, 3, "abc"}, {"abcdef", 4, 99, "def"}, {"abcdef", 0, 2, "ab"}, {"abcdef", -5, 2, "ab"},
        {"abcdef", 7, 1, ""},    {"abcdef", 3, 0, ""},     {"abcdef", 3, -1, ""}, {"", 1, 1, ""},
        {"ação", 2, 2, "çã"},    {"ação", 4, 1, "o"},      {"abcdef", 2, std::numeric_limits<int>::max(), "bcdef"},
    };
    for (const auto& c : copias) {
        EXPECT_EQ(Copy(c.texto, c.indice, c.quantidade), c.esperado) << c.texto << " " << c.indice << " " << c.quantidade;
    }
    EXPECT_EQ(Length("ação"), 4);
    EXPECT_EQ(Length(""), 0);
    EXPECT_EQ(Length("\xff\xfe"), 2);  // stray bytes count one each
    EXPECT_EQ(Copy("a\xc3", 2, 1), "\xc3");  // cut sequence at the end: one character

    EXPECT_EQ(Pos("c", "abcabc"), 3);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("x", ""), 0);
    EXPECT_EQ(Pos("o", "ação"), 4);
    EXPECT_EQ(PosEx("c", "abcabc", 4), 6);
    EXPECT_EQ(PosEx("c", "abcabc", 0), 0);
    EXPECT_EQ(PosEx("c", "abcabc", 7), 0);
    EXPECT_EQ(PosEx("ç", "çaç", 2), 3);
}

TEST(Texto, TrimCaseAndReplace) {
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(UpperCase("ação x"), "AçãO X");
    EXPECT_EQ(AnsiUpperCase("ação ÿ ÷"), "AÇÃO ÿ ÷");
    EXPECT_EQ(AnsiLowerCase("AÇÃO ×"), "ação ×");
    EXPECT_TRUE(SameText("Abc", "aBC"));
    EXPECT_FALSE(SameText("Abc", "aBCd"));

    EXPECT_EQ(StringReplace("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", false), "a+b-c");
    EXPECT_EQ(StringReplace("xAbxaB", "ab", "_", true, true), "x_x_");
    EXPECT_EQ(StringReplace("abc", "", "x"), "abc");
    EXPECT_EQ(StringOfChar('0', 3), "000");
    EXPECT_EQ(StringOfChar('0', -1), "");
}

TEST(Texto, IntegerTexts) {
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt("  -7"), -7);
    EXPECT_EQ(StrToInt("+007"), 7);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    for (const char* ruim : {"", " ", "-", "1 ", "1a", "0x10", "2147483648", "--1", "1.0"}) {
        EXPECT_FALSE(TryStrToInt(ruim).has_value()) << ruim;
    }
    EXPECT_FALSE(TryStrToInt64("9223372036854775808").has_value());
    EXPECT_EQ(StrToIntDef("x", -1), -1);
    try {
        StrToInt("1a");
        FAIL();
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "'1a' não é um valor inteiro válido");
    }
}
