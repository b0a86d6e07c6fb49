// ctest-label: complnfce
#include <gtest/gtest.h>

#include <string>

#include "foundation/util/funcoes.h"

using foundation::TFuncoes;

namespace {

TEST(ConverterSerie, Cases) {
    struct Caso {
        std::string serie;
        bool paraLetra, reduzir;
        std::string esperado;
    };
    const Caso casos[] = {
        // One character: a digit is padded to two.
        {"1", true, false, "01"},
        {"1", false, false, "01"},
        {" 7 ", false, false, "07"},
        {"U", true, false, "U"},
        {"0", false, false, "00"},
        {"000", true, false, "00"},
        // Leading zeros go; two digits, or a value below 80, stay numeric.
        {"010", false, false, "10"},
        {"010", true, false, "10"},
        {"91", true, false, "91"},
        {"079", true, false, "79"},
        // 910-979 take their letter in the stored form.
        {"920", true, false, "B0"},
        {"910", true, false, "A0"},
        {"979", true, false, "G9"},
        {"920", false, false, "920"},
        {"890", true, false, "890"},
        {"191", true, false, "1A"},  // every "91" becomes "A"
        // Back from the letter form, with and without reducing.
        {"B0", false, false, "920"},
        {"B0", false, true, "20"},
        {"b0", false, false, "920"},
        {"A5", false, true, "15"},
        {"E", true, false, "E"},
        {"AB", false, false, "9192"},
        {"AB", true, false, "AB"},
        // Four characters or more: unchanged, blanks and all.
        {" 1234 ", true, false, " 1234 "},
        {"ABCD", false, true, "ABCD"},
        // Not a series: "00" back from the stored form, as it is to it.
        {"XYZ", false, false, "00"},
        {"XYZ", true, false, "XYZ"},
        {"", false, false, "00"},
        {"", true, false, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TFuncoes::ConverterSerie(c.serie, c.paraLetra, c.reduzir), c.esperado)
            << "'" << c.serie << "' paraLetra=" << c.paraLetra << " reduzir=" << c.reduzir;
}

// Every numeric series 0-999 survives the trip to the stored form and back.
TEST(ConverterSerie, NumericSeriesRoundTrip) {
    for (int n = 0; n <= 999; ++n) {
        const std::string numerica = TFuncoes::ConverterSerie(std::to_string(n), false, false);
        const std::string gravada = TFuncoes::ConverterSerie(numerica, true, false);
        EXPECT_EQ(TFuncoes::ConverterSerie(gravada, false, false), numerica) << n;
        EXPECT_LE(gravada.size(), 3u) << n;
    }
}

}  // namespace
