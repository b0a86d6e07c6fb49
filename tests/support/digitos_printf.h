#pragma once
// A double's text as printf's "%.14e" writes it, taken apart: the
// references that the decimal rules are checked against start from it.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

struct DigitosPrintf {
    bool negativo = false;
    std::string digitos;  // the 15 significant digits, "d.dddd…" without its point
    long expoente = 0;    // the power of ten of the first digit
};

inline DigitosPrintf PeloPrintf(double valor) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", valor);
    std::string texto(buf);
    DigitosPrintf d;
    d.negativo = texto[0] == '-';
    if (d.negativo) texto.erase(0, 1);
    const size_t e = texto.find('e');
    d.expoente = std::atol(texto.c_str() + e + 1);
    d.digitos = texto.substr(0, 1) + texto.substr(2, e - 2);
    return d;
}

}  // namespace testsupport
