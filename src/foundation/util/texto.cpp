#include "foundation/util/texto.h"

#include <cstdint>

#include "foundation/util/errors.h"

namespace foundation {

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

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

}  // namespace foundation
