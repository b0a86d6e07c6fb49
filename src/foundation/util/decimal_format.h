#pragma once
#include <optional>
#include <string>
#include <string_view>

// The one place where floating-point values are rounded, cut and turned
// into text. A value is first written with 15 significant digits (the
// precision the stored data and the fiscal documents were always produced
// with), then rounded half away from zero or cut on those digits, so
// 12.345 rounds to 12.35, 2.125 to 2.13 and 1.239 cut to 2 places is 1.23.
// Texts never depend on the machine's locale.
namespace foundation {

// Separators of a formatted number.
struct FormatoNumerico {
    char separadorDecimal = '.';
    char separadorMilhar = ',';
};
// "." decimal separator, "," thousands: documents, logs, files.
inline constexpr FormatoNumerico kFormatoPonto{'.', ','};
// "," decimal separator, "." thousands: texts shown to Brazilian users.
inline constexpr FormatoNumerico kFormatoBrasil{',', '.'};

// The shortest text of the value's 15 significant digits, without an
// exponent: 1.239 -> "1.239", 100 -> "100", -0.5 -> "-0.5", 0 -> "0".
// NaN and infinities give "NAN", "INF" and "-INF".
std::string FloatToStr(double value, const FormatoNumerico& formato = kFormatoPonto);

// Reads a number written with the given decimal separator (no thousands
// separators), with optional surrounding blanks, sign and exponent.
std::optional<double> TryStrToFloat(std::string_view text, const FormatoNumerico& formato = kFormatoPonto);
// As above; a malformed text raises foundation::Erro
// ("'<text>' is not a valid floating point value", the platform's
// conversion error).
double StrToFloat(std::string_view text, const FormatoNumerico& formato = kFormatoPonto);

// Formats with a picture of sections "positive;negative;zero":
//   0  a digit, always written      #  a digit, written when significant
//   .  the decimal separator        ,  thousands separators in the integer part
//   'x' or "x"  literal text; any other character is written as it is.
// The value is rounded half away from zero to the number of digit places
// after ".". A negative value in the first section is preceded by "-"; a
// value that rounds to zero carries no sign. An empty picture gives
// FloatToStr.
std::string FormatFloat(std::string_view mascara, double valor, const FormatoNumerico& formato = kFormatoPonto);

// `valor` rounded to `casas` decimals, half away from zero, on its
// 15-digit text ("########0." followed by `casas` zeros, read back).
double ArredondarDecimais(int casas, double valor);

// Rounding of the general utility unit: x times 10^n, rounded to an
// integer on its 15-digit text (halves away from zero), divided by 10^n.
double Arredondar(int n, double x);

// `v` with exactly `n` decimals and "." as separator, at least one integer
// digit, no thousands separator; n <= 0 gives no decimal point.
std::string FormatarDecimal(int n, double v);

// `v` cut (not rounded) after `n` decimals of its 15-digit text:
// 1.239 -> 1.23 and 1.23 stays 1.23 with n = 2.
double TruncarDecimais(int n, double v);

}  // namespace foundation
