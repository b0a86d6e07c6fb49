/*
 * Encodes and decodes text in two reversible schemes, working on Windows-1252 bytes inside and
 * UTF-8 outside. In the pair scheme, encoder and decoder start the same state at 0 and advance it
 * with the plain byte of each character, so a change to one side must be made to the other. The
 * digit scheme has no state: it writes 3 digits per byte in reverse order, and the decoder reads
 * the groups backwards to restore it.
 */
#include "foundation/util/criptografia.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "foundation/util/charset.h"
#include "foundation/util/errors.h"

namespace foundation {
namespace {

using K = ConstantesPares;
constexpr char kAlfabeto[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// ProximoEstado indexes the key with k % 6, so its length is fixed here.
static_assert(std::char_traits<char>::length(K::kChave) == 6);
static_assert(K::kModuloEstado > 0 && K::kModuloEstado <= 65536);

int IndiceCaractere(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 0;
}

uint16_t ProximoEstado(uint16_t s, int k) {
    const auto chave = static_cast<unsigned char>(K::kChave[k % 6]);
    // Computed in 32 bits, as the product can exceed 16; the modulus brings it back into range.
    // Callers start k at 1, so the first step uses kChave[1].
    const uint32_t t = (chave + uint32_t{s}) * K::kMultiplicadorEstado;
    return static_cast<uint16_t>(t % K::kModuloEstado);
}

int Deslocamento(uint16_t s) { return ((s >> 8) % K::kModuloPequeno) * K::kMultiplicadorAlto; }

unsigned char DecodificarPar(char a, char b, uint16_t s) {
    // `soma` can be negative; the & 0xFF brings it to the same value modulo 256 that the encoder
    // had.
    const int soma = IndiceCaractere(a) + IndiceCaractere(b) * K::kMultiplicadorNibble - Deslocamento(s);
    return static_cast<unsigned char>((soma ^ s) & 0xFF);
}

}  // namespace

std::string Descriptografar(std::string_view texto) {
    const std::string simbolos = Utf8ToWin1252(texto);
    std::string bytes;
    uint16_t s = 0;
    int k = 0;
    for (size_t i = 0; i + 1 < simbolos.size(); i += 2) {
        ++k;
        const unsigned char c = DecodificarPar(simbolos[i], simbolos[i + 1], s);
        bytes += static_cast<char>(c);
        s = static_cast<uint16_t>(s ^ c);
        s = ProximoEstado(s, k);
    }
    if (auto nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
    return Win1252ToUtf8(bytes);
}

std::string Criptografar(std::string_view texto) {
    static_assert(K::kMultiplicadorNibble == 16, "the encoder writes the low and high nibble as the two symbols");
    const std::string bytes = Utf8ToWin1252(texto);
    std::string out;
    uint16_t s = 0;
    int k = 0;
    for (char ch : bytes) {
        ++k;
        const auto c = static_cast<unsigned char>(ch);
        // At the start s is 0, so "A" (0x41) gives 0x41 and the symbols "1" and "4", low nibble
        // first; the decoder gets 1 + 4 * 16 = 65 back.
        const int alvo = ((c ^ (s & 0xFF)) + Deslocamento(s)) & 0xFF;
        out += kAlfabeto[alvo & 0x0F];
        out += kAlfabeto[alvo >> 4];
        s = static_cast<uint16_t>(s ^ c);
        s = ProximoEstado(s, k);
    }
    return out;
}

std::string CodificarTexto(std::string_view texto, int n) {
    if (n <= 0) return "";
    std::string bytes = Utf8ToWin1252(texto);
    // The padding ensures that bytes[i - 1] exists for each i up to n. Just n characters are
    // written, so "AB" with n = 3 gives "032066065".
    const size_t largura = n < 10 ? std::max<size_t>(11, static_cast<size_t>(n)) : static_cast<size_t>(n);
    if (bytes.size() < largura) bytes.resize(largura, ' ');
    std::string out;
    out.reserve(static_cast<size_t>(n) * 3);
    char grupo[4];
    for (int i = n; i >= 1; --i) {
        std::snprintf(grupo, sizeof grupo, "%03u", static_cast<unsigned char>(bytes[static_cast<size_t>(i - 1)]));
        out += grupo;
    }
    return out;
}

std::string CodificarTexto(std::string_view texto) {
    // Counted after conversion, so "ç" is one character though it takes two UTF-8 bytes.
    return CodificarTexto(texto, static_cast<int>(Utf8ToWin1252(texto).size()));
}

std::string DecodificarTexto(std::string_view texto_utf8, int n) {
    const std::string bytes = Utf8ToWin1252(texto_utf8);
    const std::string_view texto = bytes;
    std::string out;
    for (int i = n; i >= 1; --i) {
        const size_t inicio = static_cast<size_t>(3 * i - 3);
        // A group past the end is empty and raises the error; a last group of 1 or 2 digits is
        // still read as a number.
        const std::string_view grupo = inicio < texto.size() ? texto.substr(inicio, 3) : std::string_view{};
        bool numero = !grupo.empty();
        unsigned codigo = 0;
        for (char c : grupo) {
            if (c < '0' || c > '9') numero = false;
            codigo = codigo * 10 + static_cast<unsigned>(c - '0');
        }
        if (!numero) throw Erro("'" + Win1252ToUtf8(grupo) + "' is not a valid integer value");
        AppendUtf8(out, codigo <= 255 ? CodePointFromWin1252(static_cast<unsigned char>(codigo)) : codigo);
    }
    return out;
}

std::string DecodificarTexto(std::string_view texto) {
    return DecodificarTexto(texto, static_cast<int>(Utf8ToWin1252(texto).size() / 3));
}

}  // namespace foundation
