// ctest-label: utils
#include <gtest/gtest.h>

#include "foundation/util/charset.h"

using namespace foundation;

TEST(Charset, Win1252RoundTripsEveryDefinedByte) {
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string utf8 = Win1252ToUtf8(one);
        EXPECT_TRUE(IsValidUtf8(utf8)) << b;
        EXPECT_EQ(Utf8ToWin1252(utf8), one) << b;
    }
}

TEST(Charset, KnownCharacters) {
    EXPECT_EQ(Win1252ToUtf8("\xE7\xE3o"), "ção");
    EXPECT_EQ(Win1252ToUtf8("\x80"), "€");
    EXPECT_EQ(Win1252ToUtf8("\x9F"), "Ÿ");
    EXPECT_EQ(Utf8ToWin1252("ção €"), "\xE7\xE3o \x80");
    EXPECT_EQ(Utf8ToWin1252("日本"), "??");
    EXPECT_EQ(Utf8ToWin1252("a\xFF" "b"), "a?b");  // malformed byte
}

TEST(Charset, Utf8Validation) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("plain ção 日本 😀"));
    EXPECT_FALSE(IsValidUtf8("\xE7\xE3o"));        // Windows-1252 "ção"
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));         // overlong NUL
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xC3"));             // cut short
}

TEST(Charset, FileTextDetection) {
    EXPECT_EQ(DecodeFileText("\xEF\xBB\xBFsem BOM"), "sem BOM");
    EXPECT_EQ(DecodeFileText("já UTF-8"), "já UTF-8");
    EXPECT_EQ(DecodeFileText("Usu\xE1rio"), "Usuário");
}

TEST(Charset, CaseFolding) {
    EXPECT_TRUE(EqualsNoCase("Caminho.ini", "CAMINHO.INI"));
    EXPECT_TRUE(EqualsNoCase("Configuração", "CONFIGURAÇÃO"));
    EXPECT_FALSE(EqualsNoCase("Caminho.ini", "Caminho.in"));
    EXPECT_FALSE(EqualsNoCase("a", "b"));
    EXPECT_EQ(AsciiUpper("ação x"), "AçãO X");
    EXPECT_EQ(AsciiLower("AÇÃO X"), "aÇÃo x");
}
