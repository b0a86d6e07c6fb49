/*
 * Turns a document series from its numeric form into the one with a letter for its first two
 * digits, or back. ConverterSerie trims and strips leading zeros first, so the short cases are
 * settled alike for both directions; only what is left reaches the letter table.
 */
#include "foundation/util/converter_serie.h"

#include <cctype>
#include <cstdint>
#include <string_view>

namespace foundation {

namespace {

std::string Aparar(std::string_view s) {
    size_t inicio = 0, fim = s.size();
    while (inicio < fim && static_cast<unsigned char>(s[inicio]) <= ' ') ++inicio;
    while (fim > inicio && static_cast<unsigned char>(s[fim - 1]) <= ' ') --fim;
    return std::string(s.substr(inicio, fim - inicio));
}

bool Numerico(std::string_view s) {
    // Empty counts as not numeric, which keeps "" away from std::stoi and std::stoll: they would
    // throw on it.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string ZerosAEsquerda(std::string s, size_t n) {
    if (s.size() < n) s.insert(0, n - s.size(), '0');
    return s;
}

// Replaces every occurrence of `de` by `para`, ignoring the case of ASCII letters.
std::string TrocarSemCaixa(const std::string& texto, std::string_view de, std::string_view para) {
    std::string resultado;
    size_t i = 0;
    while (i < texto.size()) {
        bool igual = i + de.size() <= texto.size();
        for (size_t k = 0; igual && k < de.size(); ++k)
            igual = std::toupper(static_cast<unsigned char>(texto[i + k])) ==
                    std::toupper(static_cast<unsigned char>(de[k]));
        if (igual) {
            resultado += para;
            // `de` must not be empty, or `i` would stop advancing here.
            i += de.size();
        } else {
            resultado += texto[i++];
        }
    }
    return resultado;
}

// Paired by index with kNumeros, so both lists must keep the same order.
constexpr std::string_view kLetras[] = {"A", "B", "C", "D", "E", "F", "G"};
constexpr std::string_view kNumeros[] = {"91", "92", "93", "94", "95", "96", "97"};

}  // namespace

std::string ConverterSerie(const std::string& serie, bool paraLetra, bool reduzir) {
    if (Aparar(serie).size() >= 4) return serie;

    std::string s = Aparar(serie);
    if (Numerico(s)) {
        size_t primeiro = s.find_first_not_of('0');
        // "007" becomes "7" and, in the next step, "07"; "000" keeps one zero and ends as "00".
        s = primeiro == std::string::npos ? "0" : s.substr(primeiro);
    }
    if (s.size() == 1) return Numerico(s) ? ZerosAEsquerda(s, 2) : s;
    if ((s.size() == 2 || (Numerico(s) && std::stoi(s) < 80)) && Numerico(s)) return s;

    if (paraLetra) {
        // "920" meets "92" at i = 1 and becomes "B0".
        for (size_t i = 0; i < 7; ++i) s = TrocarSemCaixa(s, kNumeros[i], kLetras[i]);
        return s;
    }
    if (Numerico(s)) return ZerosAEsquerda(s, 3);

    for (size_t i = 0; i < 7; ++i) s = TrocarSemCaixa(s, kLetras[i], kNumeros[i]);
    s = Aparar(s);
    if (!Numerico(s)) return "00";  // not a series the letters explain
    int64_t valor = std::stoll(s);  // at most 6 digits: 3 characters, each at most 2 digits
    // "B0" has become 920 here, so it gives "20"; without `reduzir` it stays "920".
    if (reduzir && valor >= 910) return ZerosAEsquerda(std::to_string(valor - 900), 2);
    return ZerosAEsquerda(std::to_string(valor), 3);
}

}  // namespace foundation
