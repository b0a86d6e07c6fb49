/*
 * Collects the parts of a request, converting each text to UTF-16 on the way in, and hands the
 * result to a new executor. The setters return the builder itself so that calls can be chained in
 * any order, and the completeness checks wait until construir.
 */
#include "foundation/rest/rest_builder.h"

#include <string_view>

namespace foundation {
namespace {

// Trims blanks and control characters, then converts UTF-8 to UTF-16
// (a byte that starts no valid sequence is taken as Latin-1).
std::u16string TextoLargo(std::string_view texto) {
    size_t inicio = 0, fim = texto.size();
    while (inicio < fim && static_cast<unsigned char>(texto[inicio]) <= ' ') ++inicio;
    while (fim > inicio && static_cast<unsigned char>(texto[fim - 1]) <= ' ') --fim;
    std::u16string r;
    for (size_t i = inicio; i < fim;) {
        unsigned char c = static_cast<unsigned char>(texto[i]);
        // The high bits of the lead byte give the sequence length: 0xC3 is 110 00011, so n is 2. A
        // stray continuation byte such as 0x80 gives 0.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t cp = 0;
        bool valido = n > 0 && i + n <= fim;
        if (valido) {
            cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
            for (size_t k = 1; k < n; ++k) {
                unsigned char d = static_cast<unsigned char>(texto[i + k]);
                if ((d & 0xC0) != 0x80) {
                    valido = false;
                    break;
                }
                // Six bits per continuation byte: for C3 A7, cp goes from 3 to (3 << 6) | 0x27 =
                // 0xE7.
                cp = (cp << 6) | (d & 0x3F);
            }
        }
        // Only one byte is consumed, so a bad lead byte cannot swallow the valid text after it.
        if (!valido) {
            r.push_back(static_cast<char16_t>(c));
            ++i;
            continue;
        }
        // Values beyond 16 bits need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
        // 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            r.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            r.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            r.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return r;
}

}  // namespace

TRESTBuilder& TRESTBuilder::comUrlBase(const std::string& texto) {
    requisicao_.UrlBase = TextoLargo(texto);
    return *this;
}

TRESTBuilder& TRESTBuilder::comRota(const std::string& texto) {
    requisicao_.Rota = TextoLargo(texto);
    return *this;
}

TRESTBuilder& TRESTBuilder::comCabecalho(const std::string& texto) {
    requisicao_.Cabecalho = TextoLargo(texto);
    return *this;
}

TRESTBuilder& TRESTBuilder::comCorpo(const std::string& texto) {
    requisicao_.Corpo = TextoLargo(texto);
    requisicao_.TipoCorpo = 2;
    return *this;
}

TRESTBuilder& TRESTBuilder::comMetodo(uint8_t codigo) {
    requisicao_.Metodo = codigo;
    return *this;
}

std::unique_ptr<TRESTExecutor> TRESTBuilder::construir() const { return std::make_unique<TRESTExecutor>(requisicao_); }

}  // namespace foundation
