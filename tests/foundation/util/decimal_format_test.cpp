// ctest-label: utils
#include "foundation/util/decimal_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "foundation/util/errors.h"
#include "support/digitos_printf.h"

using namespace foundation;

namespace {

enum class Regra { ArredondarDecimais, Arredondar, Truncar };

struct Caso {
    Regra regra;
    int casas;
    double valor;
    double esperado;
    const char* texto;  // FormatarDecimal of the same value and places (rounding rules only)
};

const char* Nome(Regra r) {
    switch (r) {
        case Regra::ArredondarDecimais: return "ArredondarDecimais";
        case Regra::Arredondar: return "Arredondar";
        case Regra::Truncar: return "TruncarDecimais";
    }
    return "";
}

}  // namespace

// Every rounding and cutting rule on one table: the binary value is read
// with 15 significant digits first, so values that are a hair below the
// half in binary (2.125 is exact, 1.005 and 12.345 are not) still round up.
TEST(DecimalFormat, RoundingAndCuttingTable) {
    const Caso casos[] = {
        {Regra::ArredondarDecimais, 2, 12.345, 12.35, "12.35"},
        {Regra::ArredondarDecimais, 2, 2.125, 2.13, "2.13"},
        {Regra::ArredondarDecimais, 0, 2.5, 3, "3"},
        {Regra::ArredondarDecimais, 0, -2.5, -3, "-3"},
        {Regra::ArredondarDecimais, 2, 1.005, 1.01, "1.01"},
        {Regra::ArredondarDecimais, 2, -1.005, -1.01, "-1.01"},
        {Regra::ArredondarDecimais, 2, 0, 0, "0.00"},
        {Regra::ArredondarDecimais, 2, -0.004, 0, "0.00"},  // no "-0.00"
        {Regra::ArredondarDecimais, 2, 0.005, 0.01, "0.01"},
        {Regra::ArredondarDecimais, 2, 9.995, 10, "10.00"},  // carry into a new digit
        {Regra::ArredondarDecimais, 2, 1234567890.125, 1234567890.13, "1234567890.13"},
        {Regra::ArredondarDecimais, 3, 0.1 + 0.2, 0.3, "0.300"},
        {Regra::ArredondarDecimais, 2, 1e20, 1e20, "100000000000000000000.00"},
        {Regra::ArredondarDecimais, 4, 2.675, 2.675, "2.6750"},
        {Regra::Arredondar, 2, 12.345, 12.35, nullptr},
        {Regra::Arredondar, 2, 2.125, 2.13, nullptr},
        {Regra::Arredondar, 0, 2.5, 3, nullptr},
        {Regra::Arredondar, 0, -2.5, -3, nullptr},
        {Regra::Arredondar, 2, 1.005, 1.01, nullptr},
        {Regra::Arredondar, 2, 2.675, 2.68, nullptr},
        {Regra::Arredondar, 2, -0.004, 0, nullptr},
        {Regra::Arredondar, 2, 0, 0, nullptr},
        {Regra::Arredondar, -1, 125, 130, nullptr},
        {Regra::Arredondar, 2, 1e300, 1e300, nullptr},  // overflow of the scaling leaves the value
        {Regra::Truncar, 2, 1.239, 1.23, nullptr},
        {Regra::Truncar, 2, 1.23, 1.23, nullptr},
        {Regra::Truncar, 2, -1.239, -1.23, nullptr},
        {Regra::Truncar, 0, 9.99, 9, nullptr},
        {Regra::Truncar, 3, 0.1 + 0.2, 0.3, nullptr},
        {Regra::Truncar, 2, 0.009, 0, nullptr},
        {Regra::Truncar, 2, 0, 0, nullptr},
        {Regra::Truncar, 2, 123456789012.345, 123456789012.34, nullptr},
        {Regra::Truncar, -1, 5.5, 5, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(Nome(c.regra)) + " " + std::to_string(c.casas) + " " + FloatToStr(c.valor));
        double obtido = 0;
        switch (c.regra) {
            case Regra::ArredondarDecimais: obtido = ArredondarDecimais(c.casas, c.valor); break;
            case Regra::Arredondar: obtido = Arredondar(c.casas, c.valor); break;
            case Regra::Truncar: obtido = TruncarDecimais(c.casas, c.valor); break;
        }
        EXPECT_DOUBLE_EQ(obtido, c.esperado);
        EXPECT_FALSE(std::signbit(obtido) && obtido == 0) << "negative zero";
        if (c.texto) {
            EXPECT_EQ(FormatarDecimal(c.casas, c.valor), c.texto);
        }
    }
}

TEST(DecimalFormat, FormatFloatPictures) {
    struct {
        const char* mascara;
        double valor;
        const char* esperado;
    } casos[] = {
        {"0.00", 1234.5, "1234.50"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"###,##0.00", 0.5, "0.50"},
        {"###,##0.00", -1234.5, "-1,234.50"},
        {"###,###,##0.00", 999999.995, "1,000,000.00"},
        {"0.000", 2.0005, "2.001"},
        {"0", 2.5, "3"},
        {"0", -0.4, "0"},
        {"0.", 7.25, "7"},
        {"########0.00", 1.005, "1.01"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 1, "1"},
        {"#.##", 0.25, ".25"},
        {"000000", 42, "000042"},
        {"00", 12345, "12345"},
        {"00-00", 1234, "12-34"},
        {"'R$ '#,##0.00", 5, "R$ 5.00"},
        {"0.00\" kg\"", 3.1, "3.10 kg"},
        {"0.00;(0.00)", -3.1, "(3.10)"},
        {"0.00;(0.00);\"zero\"", 0.001, "zero"},
        {"0.00;;", -1, "-1.00"},
        {"", 1.239, "1.239"},
        {"\"sem digitos\"", 5, "sem digitos"},
        // Near the plain pictures that are written without reading them.
        {"##0.00", -0.004, "0.00"},
        {"00.00", 1.5, "01.50"},
        {"#.00", 0.5, ".50"},
        {"0.0#", 1.5, "1.5"},
        {"#0.00#", 1.5, "1.50"},
        {"0.00 ", 1.5, "1.50 "},
        {"#", 0, ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(FormatFloat(c.mascara, c.valor), c.esperado) << c.mascara << " " << c.valor;
    }
    EXPECT_EQ(FormatFloat("###,##0.00", 1234.5, kFormatoBrasil), "1.234,50");
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
}

TEST(DecimalFormat, ShortestTextAndReadingBack) {
    EXPECT_EQ(FloatToStr(1.239), "1.239");
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0.3");
    EXPECT_EQ(FloatToStr(100), "100");
    EXPECT_EQ(FloatToStr(-0.5), "-0.5");
    EXPECT_EQ(FloatToStr(-0.0), "0");
    EXPECT_EQ(FloatToStr(1e-7), "0.0000001");
    EXPECT_EQ(FloatToStr(2.5, kFormatoBrasil), "2,5");

    EXPECT_DOUBLE_EQ(StrToFloat(" 12.5 "), 12.5);
    EXPECT_DOUBLE_EQ(StrToFloat("-.5"), -0.5);
    EXPECT_DOUBLE_EQ(StrToFloat("+3"), 3);
    EXPECT_DOUBLE_EQ(StrToFloat("1e3"), 1000);
    EXPECT_DOUBLE_EQ(StrToFloat("2,5", kFormatoBrasil), 2.5);
    for (const char* ruim : {"", " ", "abc", "1,5", "1.5.", "--1", "+-1", "1e", "inf", "nan", "0x10", "1 2"}) {
        EXPECT_FALSE(TryStrToFloat(ruim).has_value()) << ruim;
    }
    EXPECT_FALSE(TryStrToFloat("1.5", kFormatoBrasil).has_value());
    EXPECT_THROW(StrToFloat("x"), Erro);
}

// Every value goes through the 15-digit text and FormatarDecimal writes the
// "0.00…" picture without reading it: checked against printf's "%.14e" and
// against FormatFloat over values of every size, sign and rounding edge.
// The 3-place rounding agrees with writing 3 places and reading them back
// (over the values a tax amount can take).
namespace {

// What a fixed picture of `casas` decimals writes, from printf's 15
// significant digits alone: rounded half away from zero on those digits,
// at least one integer digit, no sign on a value that rounds to zero.
std::string FixoPelosDigitos(double v, int casas, char separador = '.') {
    const auto [negativo, digitos, expoente] = testsupport::PeloPrintf(v);
    const long mantidos = expoente + 1 + casas;  // digits left of the cut
    std::string unidades;  // the value times 10^casas, rounded, as decimal digits
    for (long k = 0; k < mantidos; ++k)
        unidades += k < static_cast<long>(digitos.size()) ? digitos[static_cast<size_t>(k)] : '0';
    if (mantidos >= 0 && mantidos < static_cast<long>(digitos.size()) && digitos[static_cast<size_t>(mantidos)] >= '5') {
        size_t i = unidades.size();
        while (i > 0 && unidades[i - 1] == '9') unidades[--i] = '0';
        if (i == 0) unidades.insert(0, "1");
        else ++unidades[i - 1];
    }
    if (unidades.size() < static_cast<size_t>(casas) + 1)
        unidades.insert(0, static_cast<size_t>(casas) + 1 - unidades.size(), '0');
    std::string inteiros = unidades.substr(0, unidades.size() - static_cast<size_t>(casas));
    inteiros.erase(0, std::min(inteiros.find_first_not_of('0'), inteiros.size() - 1));
    const bool zero = unidades.find_first_not_of('0') == std::string::npos;
    std::string out = (negativo && !zero ? "-" : "") + inteiros;
    if (casas > 0) out += separador + unidades.substr(unidades.size() - static_cast<size_t>(casas));
    return out;
}

}  // namespace

TEST(DecimalFormat, FixedReferenceWritesTheDigitsRule) {
    EXPECT_EQ(FixoPelosDigitos(2.675, 2), "2.68");
    EXPECT_EQ(FixoPelosDigitos(9.995, 2), "10.00");
    EXPECT_EQ(FixoPelosDigitos(-0.004, 2), "0.00");
    EXPECT_EQ(FixoPelosDigitos(-0.005, 2), "-0.01");
    EXPECT_EQ(FixoPelosDigitos(0.4, 0), "0");
    EXPECT_EQ(FixoPelosDigitos(1e22, 1), "10000000000000000000000.0");
    EXPECT_EQ(FixoPelosDigitos(1234.5, 3, ','), "1234,500");
}

TEST(DecimalFormat, FifteenDigitsAndFixedDecimalsAgreeWithTheirReferences) {
    std::vector<double> valores = {0.0, -0.0, 0.005, -0.005, 0.015, 1.005, 2.675, 9.995, 99.995, 0.5, -0.5,
                                   1234567890123455.0, 1234567890123445.0, 4503599627370497.5, 1e-300, 5e-324,
                                   1e15, 999999999999999.9, 1e22, 1.7976931348623157e308, 24.9, 24.9 * 3, 0.1 + 0.2};
    uint64_t semente = 0x9e3779b97f4a7c15ULL;
    auto proximo = [&] {
        semente ^= semente << 13;
        semente ^= semente >> 7;
        semente ^= semente << 17;
        return semente;
    };
    for (int i = 0; i < 20000; ++i) {
        const double centavos = static_cast<double>(static_cast<int64_t>(proximo() % 2000000000) - 1000000000);
        valores.push_back(centavos / 100);                                  // money
        valores.push_back(centavos / 10000 * (i % 7));                      // quantities, four places
        valores.push_back(std::ldexp(static_cast<double>(proximo() >> 11), static_cast<int>(proximo() % 200) - 120));
    }
    for (const double v : valores) {
        char referencia[48];
        std::snprintf(referencia, sizeof referencia, "%.14e", v);
        EXPECT_EQ(std::strtod(FloatToStr(v).c_str(), nullptr), std::strtod(referencia, nullptr)) << referencia;
        // The fixed pictures written directly, and read as pictures (an
        // empty quoted literal changes nothing in the text), against the
        // digits' reference.
        for (int n : {-1, 0, 2, 3, 4, 10}) {
            const std::string mascara = n > 0 ? "0." + std::string(static_cast<size_t>(n), '0') : "0";
            const std::string esperado = FixoPelosDigitos(v, std::max(n, 0));
            ASSERT_EQ(FormatarDecimal(n, v), esperado) << referencia << " " << n;
            ASSERT_EQ(FormatFloat(mascara, v), esperado) << referencia << " " << n;
            ASSERT_EQ(FormatFloat(mascara + "''", v), esperado) << referencia << " " << n;
        }
        for (const auto& [mascara, casas] : {std::pair<std::string, int>{"########0.00", 2}, {"#0.000", 3}}) {
            const std::string esperado = FixoPelosDigitos(v, casas, ',');
            ASSERT_EQ(FormatFloat(mascara, v, kFormatoBrasil), esperado) << referencia;
            ASSERT_EQ(FormatFloat(mascara + "''", v, kFormatoBrasil), esperado) << referencia;
        }
        // The ICMS value's 3-place step rounds on the digits: the number its text reads back as.
        if (std::fabs(v) < 1e15) {
            ASSERT_EQ(ArredondarDecimais(3, v), StrToFloat(FormatFloat("########0.000", v))) << referencia;
        }
    }
    EXPECT_EQ(FormatarDecimal(2, std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatarDecimal(2, -std::numeric_limits<double>::infinity()), "-INF");
}
