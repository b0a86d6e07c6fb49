// ctest-label: utils
#include <gtest/gtest.h>

#include "foundation/util/charset.h"

using namespace foundation;

// Checks the conversions between Windows-1252 and UTF-8, the UTF-8 validation, the guess of a
// file's encoding and the comparison without case. Expected bytes are written as \x escapes, so
// they do not depend on the encoding of the source. Lenient conversion puts "?" for what does not
// fit, while the exact one refuses and reports the character.
TEST(Charset, Win1252RoundTripsEveryDefinedByte) {
    for (int b = 0; b < 256; ++b) {
        // Built from a count and a character, so byte 0 is a one-byte text and not an empty one.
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
    // One "?" per character, not per byte: each of these two takes three bytes in UTF-8.
    EXPECT_EQ(Utf8ToWin1252("日本"), "??");
    // The literal is split because "b" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(Utf8ToWin1252("a\xFF" "b"), "a?b");  // malformed byte
}

TEST(Charset, Utf8Validation) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("plain ção 日本 😀"));
    // E7 announces a three-byte sequence, but E3 is not a continuation byte (80 to BF).
    EXPECT_FALSE(IsValidUtf8("\xE7\xE3o"));        // Windows-1252 "ção"
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));         // overlong NUL
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xC3"));             // cut short
}

TEST(Charset, FileTextDetection) {
    EXPECT_EQ(DecodeFileText("\xEF\xBB\xBFsem BOM"), "sem BOM");
    EXPECT_EQ(DecodeFileText("já UTF-8"), "já UTF-8");
    // E1 followed by "r" is not valid UTF-8, so the text is read as Windows-1252.
    EXPECT_EQ(DecodeFileText("Usu\xE1rio"), "Usuário");
}

TEST(Charset, CaseFolding) {
    EXPECT_TRUE(EqualsNoCase("Caminho.ini", "CAMINHO.INI"));
    EXPECT_TRUE(EqualsNoCase("Configuração", "CONFIGURAÇÃO"));
    EXPECT_FALSE(EqualsNoCase("Caminho.ini", "Caminho.in"));
    EXPECT_FALSE(EqualsNoCase("a", "b"));
    // The Ascii functions change only A-Z and a-z: "ç" and "ã" stay as they are, unlike in
    // EqualsNoCase.
    EXPECT_EQ(AsciiUpper("ação x"), "AçãO X");
    EXPECT_EQ(AsciiLower("AÇÃO X"), "aÇÃo x");
}

TEST(Charset, EqualsNoCaseAgreesWithTheFoldedForms) {
    // The comparison walks the texts without folding copies: it must say
    // what comparing the folded forms says, malformed bytes included.
    const char* textos[] = {
        "", "a", "A", "http://www.portalfiscal.inf.br/nfe", "HTTP://WWW.PORTALFISCAL.INF.BR/NFE", "Ção", "çÃO", "ÇÃo",
        "\xC3", "\xC3\x87", "\xC3\xA7", "\xC3\x87\xC3", "x\xC3\xA7", "\xE7\xE3o", "\xC7\xC3O", "ÿ", "\xC3\xBF",
        "Ÿ", "×", "÷", "Þ", "þ", "€", "\xE2\x82", "\xE2\x82\xAC", "\xC3\x9E", "\xC3\xBE", "aZ\xFF", "Az\xFF",
    };
    // Each text meets each other in both orders, and itself. "×" and "÷" are in the table because
    // they lie 0x20 apart, like "Þ" and "þ", without being a letter pair.
    for (const char* a : textos)
        for (const char* b : textos)
            EXPECT_EQ(EqualsNoCase(a, b), FoldCase(a) == FoldCase(b)) << '"' << a << "\" vs \"" << b << '"';
}

TEST(Charset, ExactWin1252ConversionRefusesWhatTheCodePageCannotHold) {
    struct Caso {
        const char* utf8;
        bool ok;
        std::string win1252;  // the bytes when it fits
        // The code point that did not fit, 0x2192 for the arrow, or 0xFFFD when the input is not
        // UTF-8.
        char32_t rejeitado;
    };
    const Caso casos[] = {
        {"ação – “€” œ Ÿ", true, "a\xE7\xE3o \x96 \x93\x80\x94 \x9C \x9F", 0},
        {"", true, "", 0},
        {"seta →", false, "", 0x2192},
        {"🍕", false, "", 0x1F355},
        {"\xE7\xE3o", false, "", 0xFFFD},  // not UTF-8
        {"<xNome>JOSÉ</xNome>", true, "<xNome>JOS\xC9</xNome>", 0},
        {"<a>só ASCII</a>É", true, "<a>s\xF3 ASCII</a>\xC9", 0},
        {"<a>sem fim\xC3", false, "", 0xFFFD},
    };
    for (const auto& c : casos) {
        // Starts with "x" to show that the conversion appends: the empty text must leave just "x".
        std::string saida = "x";
        char32_t rejeitado = 0;
        EXPECT_EQ(Utf8ToWin1252Exact(c.utf8, saida, rejeitado), c.ok) << c.utf8;
        if (c.ok) {
            EXPECT_EQ(saida, "x" + c.win1252) << c.utf8;
            std::string volta;
            AppendWin1252AsUtf8(volta, c.win1252);
            EXPECT_EQ(volta, c.utf8);
        } else {
            EXPECT_EQ(rejeitado, c.rejeitado) << c.utf8;
        }
    }
}
