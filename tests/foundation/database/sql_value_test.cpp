// ctest-label: database
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <random>
#include <string>

#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"
#include "support/digitos_printf.h"

using namespace foundation;

// Rounding follows the decimal digits, not the binary value: 1.005 is stored slightly below 1.005,
// but at fifteen significant digits it reads 1.00500000000000, so scale 2 gives 101 units. Halves
// go away from zero, hence -2.5 becomes -3 at scale 0.
TEST(Decimal, FromDoubleRoundsOnFifteenSignificantDigits) {
    struct Case {
        double value;
        int scale;
        int64_t units;
    };
    const Case cases[] = {
        {12.345, 2, 1235}, {2.125, 2, 213},  {1.005, 2, 101},     {-2.5, 0, -3},  {-12.345, 2, -1235},
        {0.004, 2, 0},     {0.005, 2, 1},    {0.0004, 2, 0},      {0, 3, 0},      {1234567890123.45, 2, 123456789012345},
        {99.995, 2, 10000}, {1e-20, 4, 0},   {0.1 + 0.2, 1, 3},   {7, 4, 70000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decimal::FromDouble(c.value, c.scale), (Decimal{c.units, c.scale})) << c.value << " @" << c.scale;
    }
    // At scale 2 this needs 1e32 units, far beyond int64_t, so the conversion must raise instead
    // of wrapping. Infinity on the next line has no digits to scale.
    EXPECT_THROW(Decimal::FromDouble(1e30, 2), Erro);
    EXPECT_THROW(Decimal::FromDouble(1.0 / 0.0, 2), Erro);
}

// Reading a scaled double takes a short way when the double is the
// nearest one to a decimal of the scale: it must give what the digits give
// for every value, near such decimals and between them.
TEST(Decimal, FromDoubleShortWayAgreesWithTheDigits) {
    // Reference answer built from the printed digits. keep is how many leading digits land in
    // units: 12.345 has exponent 1, so scale 2 keeps 1234, and the next digit, 5, lifts it to
    // 1235.
    const auto pelosDigitos = [](double value, int scale) {
        const auto [negative, digits, expoente] = testsupport::PeloPrintf(value);
        const long keep = expoente + 1 + scale;
        int64_t units = 0;
        // A negative keep means the value is under a tenth of a unit, so it is zero. A keep of
        // exactly 0 must go on: 0.005 at scale 2 keeps no digit, yet its first digit rounds it up
        // to 1.
        if (keep < 0 || value == 0) return Decimal{0, scale};
        // Positions past the last digit count as zeros, which is how 7 at scale 4 becomes 70000.
        for (long k = 0; k < keep; ++k)
            units = units * 10 + (k < static_cast<long>(digits.size()) ? digits[static_cast<size_t>(k)] - '0' : 0);
        // Rounding acts on the magnitude and the sign is applied afterwards, so negative halves
        // also move away from zero.
        if (keep < static_cast<long>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5') ++units;
        return Decimal{negative ? -units : units, scale};
    };
    // The fixed seed makes the engine repeat its sequence, so a failure can be reproduced.
    std::mt19937_64 aleatorio(40);
    // The sample must reach both ways: values that are the nearest double
    // to a decimal of the scale, and values between such decimals.
    int proximos = 0, entre = 0;
    for (int scale = 0; scale <= 6; ++scale) {
        const double potencia = std::pow(10.0, scale);
        for (int64_t limite : {int64_t{1000}, int64_t{10'000'000}, int64_t{999'999'999'999'999}}) {
            std::uniform_int_distribution<int64_t> sorteio(-limite, limite);
            for (int i = 0; i < 3000; ++i) {
                const double base = static_cast<double>(sorteio(aleatorio)) / potencia;
                // Each base is tried with its two adjacent doubles, which print the same fifteen
                // digits without being the nearest double, then with a half-unit offset, a third
                // and a slight stretch.
                for (double value : {base, std::nextafter(base, 1e300), std::nextafter(base, -1e300),
                                     base + 0.5 / potencia, base / 3, base * 1.0000001}) {
                    const Decimal esperado = pelosDigitos(value, scale);
                    ASSERT_EQ(Decimal::FromDouble(value, scale), esperado)
                        << std::setprecision(17) << value << " @" << scale;
                    // Dividing the units back tells whether value is exactly the double nearest to
                    // its decimal; the conditional picks which counter to increment.
                    ++(static_cast<double>(esperado.units) / potencia == value ? proximos : entre);
                }
            }
        }
    }
    // The loops produce 378000 values, so these floors fail if a change to the sample starves
    // either group.
    EXPECT_GT(proximos, 50000);
    EXPECT_GT(entre, 100000);
}

// The text keeps every digit of the scale, trailing zeros included, and pads small magnitudes, so
// -5 at scale 2 is -0.05.
TEST(Decimal, TextForm) {
    EXPECT_EQ((Decimal{1250, 2}).ToString(), "12.50");
    EXPECT_EQ((Decimal{-5, 2}).ToString(), "-0.05");
    EXPECT_EQ((Decimal{0, 3}).ToString(), "0.000");
    EXPECT_EQ((Decimal{42, 0}).ToString(), "42");
    // The magnitude of INT64_MIN does not fit in int64_t, so simply negating the units before
    // printing would overflow.
    EXPECT_EQ((Decimal{INT64_MIN, 0}).ToString(), "-9223372036854775808");
    EXPECT_DOUBLE_EQ((Decimal{-1250, 3}).ToDouble(), -1.25);
}

TEST(SqlValue, ConversionsAsARecordReadsAColumn) {
    // value, AsString, AsInt64 (or nullopt when it raises), AsBoolean
    struct Case {
        SqlValue value;
        std::string text;
        std::optional<int64_t> integer;
        bool boolean;
    };
    // Numbers round halves away from zero as integers (12.50 gives 13), while the text "1.5"
    // raises. Only a value equal to one, or true itself, reads as true; 2 does not. Decimals lose
    // trailing zeros here, unlike Decimal::ToString, and an empty date behaves like null.
    const Case cases[] = {
        {SqlValue(), "", 0, false},
        {SqlValue::Integer(1), "1", 1, true},
        {SqlValue::Integer(2), "2", 2, false},
        {SqlValue::Double(2.5), "2.5", 3, false},
        {SqlValue::Double(1.0), "1", 1, true},
        {SqlValue::Dec({1250, 2}), "12.5", 13, false},
        {SqlValue::Dec({100, 2}), "1", 1, true},
        {SqlValue::Dec({-50, 2}), "-0.5", -1, false},
        {SqlValue::Text(" 17 "), " 17 ", 17, false},
        {SqlValue::Text("1"), "1", 1, true},
        {SqlValue::Text("S"), "S", std::nullopt, false},
        {SqlValue::Text("1.5"), "1.5", std::nullopt, false},
        {SqlValue::Boolean(true), "True", 1, true},
        {SqlValue::Date(DateTime::FromParts(2024, 2, 29)), "29/02/2024", std::nullopt, false},
        {SqlValue::Date(DateTime::FromParts(2024, 2, 29, 8, 5, 0)), "29/02/2024 08:05:00", std::nullopt, false},
        {SqlValue::Date(DateTime()), "", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.AsString(), c.text);
        if (c.integer) {
            EXPECT_EQ(c.value.AsInt64(), *c.integer) << c.text;
        } else {
            EXPECT_THROW(c.value.AsInt64(), Erro) << c.text;
        }
        EXPECT_EQ(c.value.AsBoolean(), c.boolean) << c.text;
    }
}

TEST(SqlValue, DecimalsDatesAndFloatsFromText) {
    // A comma serves as decimal separator just as a point does.
    EXPECT_EQ(SqlValue::Text("12,345").AsDecimal(2), (Decimal{1235, 2}));
    EXPECT_EQ(SqlValue::Text("-0.005").AsDecimal(2), (Decimal{-1, 2}));
    EXPECT_EQ(SqlValue::Text("123456789.123456789").AsDecimal(4), (Decimal{1234567891235, 4}));
    EXPECT_EQ(SqlValue::Integer(3).AsDecimal(2), (Decimal{300, 2}));
    EXPECT_EQ(SqlValue::Dec({12345, 3}).AsDecimal(2), (Decimal{1235, 2}));
    EXPECT_THROW(SqlValue::Text("1.2.3").AsDecimal(2), Erro);
    EXPECT_DOUBLE_EQ(SqlValue::Text("1,5").AsFloat(), 1.5);
    EXPECT_THROW(SqlValue::Text("abc").AsFloat(), Erro);

    // Slashed and dotted dates are day first, so this is 5 March; the dashed form is year first.
    EXPECT_EQ(SqlValue::Text("05/03/2024 14:30:15").AsDateTime(), DateTime::FromParts(2024, 3, 5, 14, 30, 15));
    EXPECT_EQ(SqlValue::Text("05.03.2024").AsDateTime(), DateTime::FromParts(2024, 3, 5));
    EXPECT_EQ(SqlValue::Text("2024-03-05T14:30:15.250").AsDateTime(), DateTime::FromParts(2024, 3, 5, 14, 30, 15, 250));
    // Blank text is a null date, whereas an impossible day or trailing characters raise.
    EXPECT_TRUE(SqlValue::Text(" ").AsDateTime().IsNull());
    EXPECT_THROW(SqlValue::Text("32/01/2024").AsDateTime(), Erro);
    EXPECT_THROW(SqlValue::Text("05/03/2024 x").AsDateTime(), Erro);
    // Integers count days, with 2 falling on 1 January 1900, so day 0 is 30 December 1899.
    EXPECT_EQ(SqlValue::Integer(2).AsDateTime(), DateTime::FromParts(1900, 1, 1));
}
