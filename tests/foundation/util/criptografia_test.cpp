// ctest-label: foundation
#include <gtest/gtest.h>

#include "foundation/util/charset.h"
#include "foundation/util/criptografia.h"
#include "foundation/util/errors.h"

using namespace foundation;

namespace {
const std::vector<std::string> kTexts = {
    "", "a", "SYSDBA", "plovrinte", "masterkey", "ção e Ação €", "senha com espaços ",
    "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./", std::string(300, 'x'),
};
}  // namespace

TEST(Criptografia, PairSchemeRoundTrips) {
    for (const auto& clear : kTexts) {
        std::string scrambled = Criptografar(clear);
        EXPECT_EQ(scrambled.size(), 2 * Utf8ToWin1252(clear).size()) << clear;
        EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
        EXPECT_EQ(Descriptografar(scrambled), clear);
        EXPECT_EQ(TCriptografia::Descriptografar(scrambled), clear);
    }
}

TEST(Criptografia, PairSchemeEdges) {
    EXPECT_EQ(Descriptografar(""), "");
    const std::string ab = Criptografar("AB");
    EXPECT_EQ(Descriptografar(ab + "7"), "AB");            // a final odd symbol is ignored
    EXPECT_EQ(Descriptografar(ab.substr(0, 3)), "A");
    EXPECT_EQ(Descriptografar(Criptografar(std::string("ab\0cd", 5))), "ab");  // cut before NUL
    // The scrambled form depends on the running state: a repeated letter
    // does not give repeated pairs.
    const std::string aaaa = Criptografar("aaaa");
    EXPECT_FALSE(aaaa.substr(0, 2) == aaaa.substr(2, 2) && aaaa.substr(2, 2) == aaaa.substr(4, 2));
    // Unknown symbols count as 0 and never fail.
    EXPECT_NO_THROW(Descriptografar("??zz**"));
    EXPECT_EQ(Descriptografar("??"), Descriptografar("00"));
}

TEST(Criptografia, CodeSchemeKnownValues) {
    EXPECT_EQ(CodificarTexto("AB", 2), "066065");
    EXPECT_EQ(DecodificarTexto("066065", 2), "AB");
    EXPECT_EQ(CodificarTexto("ção", 3), "111227231");  // Windows-1252 codes, last character first
    EXPECT_EQ(DecodificarTexto("111227231", 3), "ção");
    EXPECT_EQ(CodificarTexto("A", 3), "032032065");    // blanks beyond the text
    EXPECT_EQ(CodificarTexto("ABC", 0), "");
    EXPECT_EQ(DecodificarTexto("066065"), "AB");
    EXPECT_EQ(DecodificarTexto("233"), "é");
    EXPECT_EQ(DecodificarTexto("128"), "€");           // Windows-1252 byte 128
    EXPECT_EQ(DecodificarTexto("353"), "š");           // above 255: a Unicode code point
}

TEST(Criptografia, CodeSchemeRoundTrips) {
    for (const auto& clear : kTexts) {
        if (clear.empty()) continue;
        std::string coded = CodificarTexto(clear);
        EXPECT_EQ(coded.size(), 3 * Utf8ToWin1252(clear).size());
        EXPECT_EQ(DecodificarTexto(coded), clear);
        EXPECT_EQ(DecodificarTexto(coded, static_cast<int>(coded.size() / 3)), clear);
    }
    EXPECT_EQ(DecodificarTexto(CodificarTexto("")), "");
    // With n below the length: the first n characters come back.
    EXPECT_EQ(TCriptografia::DecodificarTexto(TCriptografia::CodificarTexto("ção", 2), 2), "çã");
    EXPECT_EQ(DecodificarTexto(CodificarTexto("a", 2), 2), "a ");
    // An odd length: the last incomplete group is not read.
    EXPECT_EQ(DecodificarTexto("06606507"), "AB");
}

TEST(Criptografia, CodeSchemeConversionError) {
    try {
        DecodificarTexto("06x065", 2);
        FAIL() << "no error";
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "'06x' is not a valid integer value");
    }
    EXPECT_THROW(DecodificarTexto("066", 2), Erro);  // group 2 is missing
}
