// Stand-in of the family's REST library for the binding's test: records
// the requests it receives and fills the response with known bytes.
#include <string>

#include "foundation/rest/rest_dto.h"

namespace {

// Both values live as long as the loaded library and nothing here resets them, so a caller that
// wants one request's effect compares the count before and after.
int g_chamadas = 0;
std::string g_ultima;

// A null pointer becomes "(nulo)", so a field left null can be told from an empty string. For
// example ç (0xE7) takes the two-byte branch and gives C3 A7.
std::string Utf8(const char16_t* texto) {
    std::string r;
    if (!texto) return "(nulo)";
    for (; *texto; ++texto) {
        char16_t c = *texto;
        if (c < 0x80) {
            r += static_cast<char>(c);
        } else if (c < 0x800) {
            r += static_cast<char>(0xC0 | (c >> 6));
            r += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            r += static_cast<char>(0xE0 | (c >> 12));
            r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            r += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return r;
}

// Static storage keeps the pointer handed out in Texto valid after Request returns.
const char16_t kTextoResposta[] = u"resposta";

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void Request(foundation::TRESTResponseDTO* resposta,
                                                     foundation::TRESTRequestRecord requisicao) {
    ++g_chamadas;
    g_ultima = "metodo=" + std::to_string(requisicao.Metodo) + "|corpo=" + std::to_string(requisicao.TipoCorpo) +
               "|url=" + Utf8(requisicao.UrlBase) + "|rota=" + Utf8(requisicao.Rota) +
               "|reservado=" + Utf8(requisicao.Reservado) + "|cabecalho=" + Utf8(requisicao.Cabecalho) +
               "|agente=" + Utf8(requisicao.UserAgent) + "|texto=" + Utf8(requisicao.Corpo);
    // Only the first five bytes of Dados are written, 10 to 14.
    for (int i = 0; i < 5; ++i) resposta->Dados[i] = static_cast<uint8_t>(10 + i);
    resposta->Texto = kTextoResposta;
}

__attribute__((visibility("default"))) void GeraSHA256() {}

__attribute__((visibility("default"))) int FakeChamadas() { return g_chamadas; }

// The pointer is into g_ultima, so the next Request may invalidate it; copy the text to keep it.
__attribute__((visibility("default"))) const char* FakeUltimaRequisicao() { return g_ultima.c_str(); }
}
