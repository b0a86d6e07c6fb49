// ctest-label: utils
#include "foundation/util/texto.h"

#include <gtest/gtest.h>

#include <limits>

#include "foundation/util/errors.h"

using namespace foundation;

// Positions are 1-based and count characters; out-of-range arguments are
// clamped the way the rest of the program expects.
TEST(Texto, CopyAndPosClampLikeTheOriginalPlatform) {
    // A start below 1 is moved to 1 without shortening the count: from -5, two characters still
    // give "ab". The largest int as count must not overflow when added to the start.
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
    // Neither FF nor FE can occur in valid UTF-8.
    EXPECT_EQ(Length("\xff\xfe"), 2);  // stray bytes count one each
    EXPECT_EQ(Copy("a\xc3", 2, 1), "\xc3");  // cut sequence at the end: one character

    EXPECT_EQ(Pos("c", "abcabc"), 3);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("x", ""), 0);
    EXPECT_EQ(Pos("o", "ação"), 4);
    // The result counts from the beginning of the text, not from the start position: the second c
    // is character 6.
    EXPECT_EQ(PosEx("c", "abcabc", 4), 6);
    // Unlike Copy, PosEx does not clamp a start below 1; it finds nothing.
    EXPECT_EQ(PosEx("c", "abcabc", 0), 0);
    EXPECT_EQ(PosEx("c", "abcabc", 7), 0);
    EXPECT_EQ(PosEx("ç", "çaç", 2), 3);
}

// Characters of two to four bytes, and bytes that start no valid sequence
// (a cut sequence, a stray continuation byte, an overlong lead): each
// counts as one character wherever the position falls.
TEST(Texto, PositionsCountMultiByteAndStrayBytesAsOneCharacterEach) {
    // The literal "a\xa7" "b" is split because b is a hexadecimal digit and would otherwise be
    // read as part of the escape.
    struct {
        const char* texto;
        int comprimento;
    } comprimentos[] = {
        {"€", 1}, {"😀a", 2}, {"\xe2\x82", 2}, {"a\xa7" "b", 3}, {"\xc0\x80", 2}, {"ç€😀", 3},
    };
    for (const auto& c : comprimentos) EXPECT_EQ(Length(c.texto), c.comprimento) << c.texto;

    struct {
        const char* texto;
        int indice, quantidade;
        const char* esperado;
    } copias[] = {
        {"a€😀b", 2, 2, "€😀"}, {"a€😀b", 3, 5, "😀b"},         {"😀😀", 3, 1, ""},
        {"\xe2\x82" "a", 2, 1, "\x82"}, {"ação", 0, 3, "açã"}, {"€\xff😀", 2, 1, "\xff"},
    };
    for (const auto& c : copias)
        EXPECT_EQ(Copy(c.texto, c.indice, c.quantidade), c.esperado) << c.texto << " " << c.indice << " " << c.quantidade;

    // In "a€😀b" the b is the ninth byte (1+3+4 bytes precede it) but the fourth character. A start
    // equal to the match still finds it, and a start one past it gives 0. For \xa7, a and ç both
    // start earlier, hence 3.
    struct {
        const char* parte;
        const char* texto;
        int inicio, esperado;
    } posicoes[] = {
        {"b", "a€😀b", 1, 4}, {"b", "a€😀b", 4, 4}, {"b", "a€😀b", 5, 0}, {"€", "€€", 2, 2},
        {"ã", "ação", 4, 0},  {"😀", "\xff😀", 2, 2},
        {"\xa7", "ação", 1, 3},  // a match inside "ç" is after the characters that start before it
    };
    for (const auto& c : posicoes)
        EXPECT_EQ(PosEx(c.parte, c.texto, c.inicio), c.esperado) << c.parte << " in " << c.texto << " from " << c.inicio;
}

TEST(Texto, TrimCaseAndReplace) {
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    // UpperCase changes ASCII letters only; the accented ones need AnsiUpperCase.
    EXPECT_EQ(UpperCase("ação x"), "AçãO X");
    // ÿ stays because its capital lies outside Latin-1. ÷ sits among the small letters there, at
    // the same distance from × as a letter from its capital, yet must not be converted.
    EXPECT_EQ(AnsiUpperCase("ação ÿ ÷"), "AÇÃO ÿ ÷");
    EXPECT_EQ(AnsiLowerCase("AÇÃO ×"), "ação ×");
    EXPECT_TRUE(SameText("Abc", "aBC"));
    EXPECT_FALSE(SameText("Abc", "aBCd"));

    EXPECT_EQ(StringReplace("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", false), "a+b-c");
    // The last argument ignores case, so both Ab and aB are replaced.
    EXPECT_EQ(StringReplace("xAbxaB", "ab", "_", true, true), "x_x_");
    EXPECT_EQ(StringReplace("abc", "", "x"), "abc");
    EXPECT_EQ(StringOfChar('0', 3), "000");
    EXPECT_EQ(StringOfChar('0', -1), "");
}

TEST(Texto, Trim) {
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    // Control characters are trimmed like blanks. The explicit length is needed because the text
    // starts with a NUL, where a plain literal would end.
    EXPECT_EQ(Trim(std::string("\0x\x01", 3)), "x");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(" ção "), "ção");
}

TEST(Texto, IntegerConversion) {
    // Hexadecimal may use all 32 bits, so $FFFFFFFF wraps to -1, while decimal 2147483648 is
    // refused. Blanks on either side are refused too; nothing is trimmed first.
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
        // A value found in no row, so a successful conversion has to have stored its result.
        int v = 12345;
        EXPECT_EQ(TentarTextoParaInteiro(r.text, v), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
    EXPECT_EQ(TextoParaInteiro("587"), 587);
    EXPECT_EQ(TextoParaInteiroOpcional("-3"), -3);
    EXPECT_FALSE(TextoParaInteiroOpcional(" 3").has_value());
    try {
        TextoParaInteiro("25a");
        // Reached only if the conversion did not throw.
        FAIL();
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "'25a' is not a valid integer value");
    }
}
