#include "foundation/util/texto.h"

#include <algorithm>

#include "foundation/util/charset.h"
#include "foundation/util/errors.h"

namespace foundation {
namespace {

// Length in bytes of the character that starts at `i`.
size_t CharSize(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3;
    else if (c >= 0xF0 && c <= 0xF4) n = 4;
    if (n == 1 || i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

// Byte offset just past `count` characters from the character start
// `from` (or the text's end, whichever comes first); `walked` gets how many
// characters were passed. Positions are walked, never tabled: these
// helpers run on every cell of a list.
size_t Advance(std::string_view s, size_t from, int64_t count, int64_t& walked) {
    walked = 0;
    size_t i = from;
    while (walked < count && i < s.size()) {
        i += CharSize(s, i);
        ++walked;
    }
    return i;
}

// Number of characters that start in [from, byte), `from` being a
// character start.
int CharsBetween(std::string_view s, size_t from, size_t byte) {
    int index = 0;
    for (size_t i = from; i < byte; i += CharSize(s, i)) ++index;
    return index;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Latin-1 letters in UTF-8 are C3 80..C3 BE; lower case is upper + 0x20,
// except × (C3 97) and ÷ (C3 B7), and ß/ÿ which have no single-byte pair.
std::string ConvertLatin(std::string_view text, bool upper) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) {
            out[i] = upper ? AsciiUpper(out[i]) : AsciiLower(out[i]);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const auto d = static_cast<unsigned char>(out[i + 1]);
            if (upper && d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
            if (!upper && d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return out;
}

size_t FindFrom(std::string_view text, std::string_view part, size_t from, bool ignoreCase) {
    if (!ignoreCase) return text.find(part, from);
    if (part.size() > text.size()) return std::string_view::npos;
    for (size_t i = from; i + part.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < part.size() && AsciiUpper(text[i + k]) == AsciiUpper(part[k])) ++k;
        if (k == part.size()) return i;
    }
    return std::string_view::npos;
}

}  // namespace

int Length(std::string_view text) { return CharsBetween(text, 0, text.size()); }

std::string Copy(std::string_view text, int index, int count) {
    if (count <= 0) return "";
    if (index < 1) index = 1;
    int64_t passados = 0;
    const size_t from = Advance(text, 0, int64_t{index} - 1, passados);
    if (from >= text.size()) return "";
    const size_t to = Advance(text, from, count, passados);
    return std::string(text.substr(from, to - from));
}

int Pos(std::string_view part, std::string_view text) { return PosEx(part, text, 1); }

int PosEx(std::string_view part, std::string_view text, int offset) {
    if (part.empty() || offset < 1) return 0;
    int64_t antes = 0;
    const size_t from = Advance(text, 0, int64_t{offset} - 1, antes);
    if (from >= text.size()) return 0;
    const size_t found = text.find(part, from);
    if (found == std::string_view::npos) return 0;
    return static_cast<int>(antes) + CharsBetween(text, from, found) + 1;
}

std::string TrimLeft(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return std::string(text.substr(i));
}

std::string TrimRight(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && IsBlank(text[n - 1])) --n;
    return std::string(text.substr(0, n));
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string UpperCase(std::string_view text) { return AsciiUpper(text); }
std::string LowerCase(std::string_view text) { return AsciiLower(text); }

std::string AnsiUpperCase(std::string_view text) { return ConvertLatin(text, true); }
std::string AnsiLowerCase(std::string_view text) { return ConvertLatin(text, false); }

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

std::string StringReplace(std::string_view text, std::string_view from, std::string_view to, bool all,
                          bool ignoreCase) {
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (true) {
        size_t found = FindFrom(text, from, at, ignoreCase);
        if (found == std::string_view::npos) break;
        out.append(text.substr(at, found - at));
        out.append(to);
        at = found + from.size();
        if (!all) break;
    }
    out.append(text.substr(at));
    return out;
}

std::string StringOfChar(char c, int count) { return count <= 0 ? std::string() : std::string(static_cast<size_t>(count), c); }

bool TentarTextoParaInteiro(std::string_view s, int& out) {
    bool negativo = false;
    size_t i = 0;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negativo = s[0] == '-';
        i = 1;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16, ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16, i += 2;
    }
    if (i >= s.size()) return false;
    long long valor = 0;
    for (; i < s.size(); ++i) {
        int d;
        const char c = s[i];
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        valor = valor * base + d;
        if (valor > 0xFFFFFFFFLL) return false;
    }
    if (base == 16 && !negativo) {
        out = static_cast<int>(static_cast<uint32_t>(valor));  // "$FFFFFFFF" is -1
        return true;
    }
    if (negativo) valor = -valor;
    if (valor < INT32_MIN || valor > INT32_MAX) return false;
    out = static_cast<int>(valor);
    return true;
}

int TextoParaInteiro(std::string_view texto) {
    int valor;
    if (!TentarTextoParaInteiro(texto, valor)) {
        throw Erro("'" + std::string(texto) + "' is not a valid integer value");
    }
    return valor;
}

std::optional<int> TextoParaInteiroOpcional(std::string_view texto) {
    int valor = 0;
    if (!TentarTextoParaInteiro(texto, valor)) return std::nullopt;
    return valor;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

}  // namespace foundation
