// Values of parameters and columns, and the exact decimal of NUMERIC columns.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"

namespace foundation {
namespace {

// 10^18 is the largest power of ten an int64_t can hold.
constexpr int kMaxScale = 18;

int64_t Pow10(int n) {
    static const int64_t table[] = {1LL,
                                    10LL,
                                    100LL,
                                    1000LL,
                                    10000LL,
                                    100000LL,
                                    1000000LL,
                                    10000000LL,
                                    100000000LL,
                                    1000000000LL,
                                    10000000000LL,
                                    100000000000LL,
                                    1000000000000LL,
                                    10000000000000LL,
                                    100000000000000LL,
                                    1000000000000000LL,
                                    10000000000000000LL,
                                    100000000000000000LL,
                                    1000000000000000000LL};
    // This is also the scale check for the callers: an exponent outside 0 to 18 raises before the
    // table is read.
    if (n < 0 || n > kMaxScale) throw Erro("Escala decimal fora do limite: " + std::to_string(n));
    return table[n];
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Rescales units/10^from to units/10^to, rounding half away from zero.
int64_t Rescale(int64_t units, int from, int to) {
    // Equal scales return before any call to Pow10, so the value passes through unchanged whatever
    // its scale.
    if (to == from) return units;
    if (to > from) {
        int64_t f = Pow10(to - from);
        // The limits are divided rather than the units multiplied, because the overflow must be
        // found before it happens.
        if (units > std::numeric_limits<int64_t>::max() / f || units < std::numeric_limits<int64_t>::min() / f)
            throw Erro("Valor decimal fora do limite.");
        return units * f;
    }
    int64_t f = Pow10(from - to);
    int64_t q = units / f;
    int64_t r = units % f;
    // Division truncates towards zero and the remainder takes the sign of units. For -1.25 to one
    // place, -125 / 10 gives q = -12 and r = -5; 10 >= 10 moves q to -13. The direction comes from
    // units, not q, because q may be 0, as when -0.5 becomes -1.
    if (r >= 0 ? r * 2 >= f : -r * 2 >= f) q += (units < 0 ? -1 : 1);
    return q;
}

// Reads "-123.4500" (also with "," as separator) exactly.
bool ParseDecimal(const std::string& raw, Decimal& out) {
    std::string text = Trim(raw);
    if (text.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    uint64_t units = 0;
    int scale = 0;
    bool seen_point = false, seen_digit = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' || c == ',') {
            // A second separator refuses the text, so "1.234,56" with a thousands mark is not a
            // number here.
            if (seen_point) return false;
            seen_point = true;
        } else if (c >= '0' && c <= '9') {
            seen_digit = true;
            if (seen_point && scale >= kMaxScale) continue;  // digits past 18 places are dropped
            // Leaves room for one more digit of up to 9, so the next line cannot wrap around.
            if (units > (std::numeric_limits<uint64_t>::max() - 9) / 10) return false;
            units = units * 10 + static_cast<uint64_t>(c - '0');
            if (seen_point) ++scale;
        } else {
            return false;
        }
    }
    // Both signs share the positive limit, which keeps the negation below from overflowing. A lone
    // sign or separator has no digit and is refused.
    if (!seen_digit || units > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out.units = negative ? -static_cast<int64_t>(units) : static_cast<int64_t>(units);
    out.scale = scale;
    return true;
}

bool ParseInt(const std::string& raw, int64_t& out) {
    std::string text = Trim(raw);
    // std::from_chars does not accept a leading plus sign.
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be consumed, so "12abc" and "12.5" fail instead of giving 12.
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseDouble(const std::string& raw, double& out) {
    std::string text = Trim(raw);
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    // A comma is taken as the decimal separator only when there is no point: "1,5" reads as 1.5,
    // while "1.234,5" keeps its comma and fails the end check below.
    if (text.find('.') == std::string::npos) {
        size_t comma = text.find(',');
        if (comma != std::string::npos) text[comma] = '.';
    }
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// Reads from one to max_digits digits and leaves i just past them. Finding none throws
// std::invalid_argument, which ParseDateTime turns into its false result. The callers ask for at
// most four digits, so value cannot overflow.
int ReadNumber(const std::string& s, size_t& i, size_t max_digits) {
    size_t start = i;
    int value = 0;
    while (i < s.size() && i - start < max_digits && s[i] >= '0' && s[i] <= '9') value = value * 10 + (s[i++] - '0');
    if (i == start) throw std::invalid_argument("digit");
    return value;
}

// "dd/mm/yyyy", "dd.mm.yyyy" or "yyyy-mm-dd", optionally followed by
// " hh:nn[:ss[.zzz]]" (or "T" before the time).
bool ParseDateTime(const std::string& raw, DateTime& out) {
    std::string s = Trim(raw);
    try {
        size_t i = 0;
        int day, month, year;
        int first = ReadNumber(s, i, 4);
        // Four digits and a dash mean year first. "17-05-2024" has read only two digits at its
        // dash, so it falls to the other branch, which refuses dashes.
        if (i < s.size() && s[i] == '-' && i == 4) {
            year = first;
            ++i;
            month = ReadNumber(s, i, 2);
            if (i >= s.size() || s[i++] != '-') return false;
            day = ReadNumber(s, i, 2);
        } else {
            if (i >= s.size() || (s[i] != '/' && s[i] != '.')) return false;
            char sep = s[i++];
            day = first;
            month = ReadNumber(s, i, 2);
            // Both separators must match: "17/05.2024" is refused.
            if (i >= s.size() || s[i++] != sep) return false;
            year = ReadNumber(s, i, 4);
        }
        int hour = 0, minute = 0, second = 0, ms = 0;
        if (i < s.size()) {
            if (s[i] != ' ' && s[i] != 'T') return false;
            while (i < s.size() && (s[i] == ' ' || s[i] == 'T')) ++i;
            hour = ReadNumber(s, i, 2);
            if (i >= s.size() || s[i++] != ':') return false;
            minute = ReadNumber(s, i, 2);
            if (i < s.size() && s[i] == ':') {
                ++i;
                second = ReadNumber(s, i, 2);
                if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
                    ++i;
                    size_t start = i;
                    ms = ReadNumber(s, i, 3);
                    // The digits are a fraction, so missing places are filled: ".5" reads 5 and is
                    // multiplied by ten twice, giving 500 ms. Digits after the third are skipped,
                    // not rounded.
                    for (size_t n = i - start; n < 3; ++n) ms *= 10;
                    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
                }
            }
            if (i != s.size()) return false;
        }
        // The digits have only been read so far; the ranges of the parts are checked here, before
        // out is written. A failed parse leaves out as it was.
        if (!DateTime::IsValid(year, month, day, hour, minute, second, ms)) return false;
        out = DateTime::FromParts(year, month, day, hour, minute, second, ms);
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

// Days of the ERP's date numbers: 0 = 30/12/1899.
const DateTime& DateZero() {
    static const DateTime zero = DateTime::FromParts(1899, 12, 30);
    return zero;
}

std::string FormatDouble(double v) {
    // Fifteen significant digits hide the binary tail of a double: 0.1 prints as "0.1", where 17
    // digits would show 0.10000000000000001.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

}  // namespace

double Decimal::ToDouble() const { return static_cast<double>(units) / static_cast<double>(Pow10(scale)); }

std::string Decimal::ToString() const {
    // The negation is done unsigned because the smallest int64_t has no positive counterpart.
    uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    std::string digits = std::to_string(magnitude);
    std::string out = units < 0 ? "-" : "";
    if (scale <= 0) return out + digits;
    size_t places = static_cast<size_t>(scale);
    // Pads with zeros so that at least one digit stands before the point: units 5 at scale 2
    // becomes "005" and then "0.05".
    if (digits.size() <= places) digits = std::string(places + 1 - digits.size(), '0') + digits;
    size_t whole = digits.size() - places;
    out.append(digits, 0, whole);
    out += '.';
    out.append(digits, whole, places);
    return out;
}

Decimal Decimal::FromDouble(double value, int scale) {
    if (!std::isfinite(value)) throw Erro("Valor numérico inválido.");
    Pow10(scale);  // checks the scale
    // Most values read are the nearest double to a decimal of `scale`
    // places and at most 15 digits (a NUMERIC of a dialect-1 database):
    // that decimal is the one the digits below give, found without text.
    {
        const double potencia = static_cast<double>(Pow10(scale));  // exact up to 10^22
        const double escalado = value * potencia;
        if (std::fabs(escalado) < 1e15) {
            const int64_t units = std::llround(escalado);
            // Below 10^15 both operands are exact doubles, so the division gives the double
            // nearest to that decimal, and equality proves the match. 0.29 at scale 2 multiplies
            // to just under 29, rounds to 29, and 29 / 100 gives 0.29 back. A value with more
            // places, such as 1.005, fails here and goes on to the text.
            if (static_cast<double>(units) / potencia == value) return Decimal{units, scale};
        }
    }
    // The value as text with 15 significant digits, then rounded on the digits.
    char buf[64];
    // One digit before the point and 14 after it. 1.005 is stored slightly below its decimal, but
    // at 15 digits it reads 1.00500000000000, so the half is seen and rounds up.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string text(buf);
    bool negative = text[0] == '-';
    if (negative) text.erase(0, 1);
    size_t e = text.find('e');
    int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);  // 15 digits
    // For 1.005 at scale 2 this is 0 + 1 + 2 = 3: the digits 100 are kept, the next one is 5, and
    // the result is 101 units, or 1.01.
    long keep = static_cast<long>(exponent) + 1 + scale;             // digits before the cut
    Decimal result{0, scale};
    // A negative count means less than a tenth of the last place, which rounds to zero. A count of
    // 0 goes on, because the first digit may still round up: 0.005 at scale 2 gives 1 unit.
    if (keep < 0 || value == 0) return result;
    // Up to 18 digits fit in an int64_t; beyond the 15 available, the loop below fills with zeros.
    if (keep > 18) throw Erro("Valor decimal fora do limite.");
    int64_t units = 0;
    for (long k = 0; k < keep; ++k) units = units * 10 + (k < static_cast<long>(digits.size()) ? digits[static_cast<size_t>(k)] - '0' : 0);
    if (keep < static_cast<long>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5') ++units;
    result.units = negative ? -units : units;
    return result;
}

SqlValue SqlValue::Integer(int64_t v) {
    SqlValue r;
    r.kind_ = Kind::Integer;
    r.i_ = v;
    return r;
}

SqlValue SqlValue::Double(double v) {
    SqlValue r;
    r.kind_ = Kind::Double;
    r.d_ = v;
    return r;
}

SqlValue SqlValue::Dec(foundation::Decimal v) {
    SqlValue r;
    r.kind_ = Kind::Decimal;
    r.dec_ = v;
    return r;
}

SqlValue SqlValue::Text(std::string v) {
    SqlValue r;
    r.kind_ = Kind::Text;
    r.s_ = std::move(v);
    return r;
}

SqlValue SqlValue::Date(foundation::DateTime v) {
    SqlValue r;
    // Returning r untouched leaves its kind as Null, so no value of kind DateTime holds a null
    // date.
    if (v.IsNull()) return r;
    r.kind_ = Kind::DateTime;
    r.dt_ = v;
    return r;
}

SqlValue SqlValue::BlobText(std::string v) {
    SqlValue r;
    r.kind_ = Kind::Blob;
    r.s_ = std::move(v);
    return r;
}

SqlValue SqlValue::Boolean(bool v) {
    SqlValue r;
    r.kind_ = Kind::Boolean;
    // Kept in the integer member, so the integer and float conversions treat both kinds in one
    // case.
    r.i_ = v ? 1 : 0;
    return r;
}

int64_t SqlValue::AsInt64() const {
    switch (kind_) {
        case Kind::Null: return 0;
        case Kind::Boolean:
        case Kind::Integer: return i_;
        case Kind::Double:
            // Written as a negated "less than" so that NaN, for which every comparison is false,
            // raises too. The bound lies just under 2^63, which keeps llround within range.
            if (!(std::fabs(d_) < 9.2e18)) throw Erro("Valor fora do limite de um inteiro: " + FormatDouble(d_));
            return std::llround(d_);
        // Rounds half away from zero: 12.50 gives 13.
        case Kind::Decimal: return Rescale(dec_.units, dec_.scale, 0);
        case Kind::Text:
        case Kind::Blob: {
            int64_t v = 0;
            // Text is not rounded as a Decimal is: "12.5" raises, and so does blank text, although
            // NULL gives 0.
            if (!ParseInt(s_, v)) throw Erro("'" + s_ + "' não é um valor inteiro válido");
            return v;
        }
        case Kind::DateTime: throw Erro("Uma data não pode ser lida como número inteiro.");
    }
    return 0;
}

namespace {

// A 32-bit integer, or the error naming the value (and its column when known).
int Inteiro32(int64_t v, const std::string* campo) {
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) return static_cast<int>(v);
    throw Erro((campo ? "O valor do campo '" + *campo + "' (" : "O valor (") + std::to_string(v) +
               ") excede o limite de um número inteiro de 32 bits.");
}

}  // namespace

int SqlValue::AsInteger() const { return Inteiro32(AsInt64(), nullptr); }

// Goes through the field's own AsInt64, which fetches a deferred value first; only the 32-bit
// range error names the column.
int SqlField::AsInteger() const { return Inteiro32(AsInt64(), &name_); }

double SqlValue::AsFloat() const {
    switch (kind_) {
        case Kind::Null: return 0;
        case Kind::Boolean:
        case Kind::Integer: return static_cast<double>(i_);
        case Kind::Double: return d_;
        case Kind::Decimal: return dec_.ToDouble();
        case Kind::Text:
        case Kind::Blob: {
            double v = 0;
            if (!ParseDouble(s_, v)) throw Erro("'" + s_ + "' não é um valor numérico válido");
            return v;
        }
        // Days since the zero date, with the time as a fraction: noon on 31/12/1899 is 1.5. A day
        // has 86400000 milliseconds.
        case Kind::DateTime: return static_cast<double>(dt_.MillisecondsSince(DateZero())) / 86400000.0;
    }
    return 0;
}

Decimal SqlValue::AsDecimal(int scale) const {
    switch (kind_) {
        case Kind::Null: return {0, scale};
        case Kind::Boolean:
        case Kind::Integer: return {Rescale(i_, 0, scale), scale};
        case Kind::Double: return Decimal::FromDouble(d_, scale);
        case Kind::Decimal: return {Rescale(dec_.units, dec_.scale, scale), scale};
        case Kind::Text:
        case Kind::Blob: {
            Decimal d;
            // Text is parsed straight to a decimal, without passing through a double. "12,345" at
            // scale 2 is read as 12345 units of scale 3 and rescaled to 1235, or 12.35.
            if (!ParseDecimal(s_, d)) throw Erro("'" + s_ + "' não é um valor numérico válido");
            return {Rescale(d.units, d.scale, scale), scale};
        }
        case Kind::DateTime: return Decimal::FromDouble(AsFloat(), scale);
    }
    return {0, scale};
}

std::string SqlValue::AsString() const {
    switch (kind_) {
        case Kind::Null: return "";
        case Kind::Boolean: return i_ ? "True" : "False";
        case Kind::Integer: return std::to_string(i_);
        case Kind::Double: return FormatDouble(d_);
        case Kind::Decimal: {
            std::string text = dec_.ToString();
            // Trims only when there is a point, or a whole 100 would become 1. 12.50 becomes
            // "12.5"; 12.00 becomes "12." and then "12", since the loop stops at the point.
            if (dec_.scale > 0) {
                while (text.back() == '0') text.pop_back();
                if (text.back() == '.') text.pop_back();
            }
            return text == "-0" ? "0" : text;
        }
        case Kind::Text:
        case Kind::Blob: return s_;
        case Kind::DateTime: return dt_.ToString();
    }
    return "";
}

DateTime SqlValue::AsDateTime() const {
    switch (kind_) {
        case Kind::Null: return {};
        case Kind::DateTime: return dt_;
        case Kind::Text:
        case Kind::Blob: {
            // Blank text counts as no date, unlike the number conversions, which raise on it.
            if (Trim(s_).empty()) return {};
            DateTime d;
            if (!ParseDateTime(s_, d)) throw Erro("'" + s_ + "' não é uma data válida");
            return d;
        }
        case Kind::Boolean: throw Erro("Um valor lógico não pode ser lido como data.");
        case Kind::Integer:
        case Kind::Double:
        case Kind::Decimal: {
            double days = AsFloat();
            // The reverse of AsFloat for dates: 1.5 gives 31/12/1899 12:00. Rounding to whole
            // milliseconds absorbs the error of a binary fraction.
            return DateZero().AddMilliseconds(std::llround(days * 86400000.0));
        }
    }
    return {};
}

bool SqlValue::AsBoolean() const {
    switch (kind_) {
        case Kind::Boolean:
        case Kind::Integer: return i_ == 1;
        // Compares the unrounded value, so 1.2 is false although AsInt64 gives 1 for it.
        case Kind::Double: return d_ == 1.0;
        // The value is one when its units equal 10^scale: 100 at scale 2 is 1.00. The scale is
        // tested first because Pow10 raises on a negative one.
        case Kind::Decimal: return dec_.scale >= 0 && dec_.units == Pow10(dec_.scale);
        case Kind::Text:
        case Kind::Blob: {
            int64_t v = 0;
            std::string t = Trim(s_);
            // Text that is neither of these words nor a number gives false instead of raising.
            return t == "true" || t == "True" || t == "TRUE" || (ParseInt(t, v) && v == 1);
        }
        default: return false;
    }
}

}  // namespace foundation
