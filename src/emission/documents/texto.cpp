#include "emission/documents/texto.h"

#include <algorithm>

#include "foundation/util/charset.h"

namespace emission::texto {

namespace {

char MinusculaAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

std::string Trim(std::string_view s) {
    size_t inicio = 0, fim = s.size();
    while (inicio < fim && static_cast<unsigned char>(s[inicio]) <= ' ') ++inicio;
    while (fim > inicio && static_cast<unsigned char>(s[fim - 1]) <= ' ') --fim;
    return std::string(s.substr(inicio, fim - inicio));
}

std::string SomenteNumeros(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

bool TemSubstituicaoTributaria(std::string_view csosn, std::string_view cst, bool simples) {
    if (simples) {
        if (csosn.size() == 4) csosn.remove_prefix(1);
        return csosn == "201" || csosn == "202" || csosn == "203" || csosn == "500" || csosn == "900";
    }
    if (cst.size() == 3) cst.remove_prefix(1);
    return cst == "10" || cst == "30" || cst == "60" || cst == "70" || cst == "90";
}

std::string EscaparXml(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            default: r += c;
        }
    }
    return r;
}

std::u32string Caracteres(std::string_view utf8) {
    std::u32string r;
    r.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        size_t n = 0;
        char32_t c = 0;
        if (b < 0x80) { r += char32_t(b); ++i; continue; }
        if (b >= 0xC2 && b <= 0xDF) { n = 1; c = b & 0x1F; }
        else if (b >= 0xE0 && b <= 0xEF) { n = 2; c = b & 0x0F; }
        else if (b >= 0xF0 && b <= 0xF4) { n = 3; c = b & 0x07; }
        bool valido = n > 0 && i + n < utf8.size();
        if (valido) {
            for (size_t k = 1; k <= n; ++k) {
                unsigned char cont = static_cast<unsigned char>(utf8[i + k]);
                if ((cont & 0xC0) != 0x80) { valido = false; break; }
                c = (c << 6) | (cont & 0x3F);
            }
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if (valido && ((n == 2 && c < 0x800) || (n == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
                       (c >= 0xD800 && c <= 0xDFFF)))
            valido = false;
        if (valido) {
            r += c;
            i += n + 1;
        } else {
            r += foundation::CodePointFromWin1252(b);
            ++i;
        }
    }
    return r;
}

std::string Utf8(std::u32string_view caracteres) {
    std::string r;
    r.reserve(caracteres.size());
    for (char32_t c : caracteres) foundation::AppendUtf8(r, c);
    return r;
}

std::string MaiusculasAnsi(std::string_view s) {
    std::u32string c = Caracteres(s);
    for (char32_t& x : c) {
        if (x >= U'a' && x <= U'z') x -= 0x20;
        else if (x >= 0xE0 && x <= 0xFE && x != 0xF7) x -= 0x20;  // à-þ except ÷
        else if (x == 0xFF) x = 0x178;                             // ÿ
        else if (x == 0x161 || x == 0x153 || x == 0x17E) x -= 1;   // š œ ž
    }
    return Utf8(c);
}

std::string SubstituirTodos(std::string_view s, std::string_view de, std::string_view por) {
    if (de.empty()) return std::string(s);
    std::string r;
    size_t pos = 0;
    for (size_t achado; (achado = s.find(de, pos)) != std::string_view::npos; pos = achado + de.size()) {
        r.append(s.substr(pos, achado - pos));
        r.append(por);
    }
    r.append(s.substr(pos));
    return r;
}

std::string SubstituirTodosSemCaixa(std::string_view s, std::string_view de, std::string_view por) {
    if (de.empty()) return std::string(s);
    std::string r;
    size_t i = 0;
    while (i < s.size()) {
        bool igual = i + de.size() <= s.size() &&
                     std::equal(de.begin(), de.end(), s.begin() + i,
                                [](char a, char b) { return MinusculaAscii(a) == MinusculaAscii(b); });
        if (igual) {
            r.append(por);
            i += de.size();
        } else {
            r += s[i++];
        }
    }
    return r;
}

}  // namespace emission::texto
