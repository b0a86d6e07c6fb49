#pragma once
// The records exchanged with the family's REST library.
//
// The library takes the request record by value and fills the response
// record whose address it is given. On this platform the texts of the
// records are pointers to NUL-terminated UTF-16 strings, in the fields'
// order, packed without padding.
#include <cstdint>
#include <string>

namespace foundation {

// A request as the program builds it (owning its texts).
struct TRESTRequestDTO {
    uint8_t Metodo = 0;     // 0: not given
    uint8_t TipoCorpo = 0;  // 0: no body, 2: a text body
    std::u16string UrlBase;
    std::u16string Rota = u"/";
    std::u16string Reservado;  // no operation sets it
    std::u16string Cabecalho;
    std::u16string UserAgent = u"curl";
    std::u16string Corpo;
};

#pragma pack(push, 1)
// The request as the library receives it; its texts point into a
// TRESTRequestDTO, which must outlive the call.
struct TRESTRequestRecord {
    uint8_t Metodo;
    uint8_t TipoCorpo;
    const char16_t* UrlBase;
    const char16_t* Rota;
    const char16_t* Reservado;
    const char16_t* Cabecalho;
    const char16_t* UserAgent;
    const char16_t* Corpo;
};

// The response the library fills: fixed-size data, then a text. The
// program keeps it without reading it.
struct TRESTResponseDTO {
    uint8_t Dados[5];
    const char16_t* Texto;
};
#pragma pack(pop)

static_assert(sizeof(TRESTRequestRecord) == 2 + 6 * sizeof(void*), "request record must be packed");
static_assert(sizeof(TRESTResponseDTO) == 5 + sizeof(void*), "response record must be packed");

// The library's "Request" function: the response's address, then the
// request record by value.
using TRESTRequestFn = void (*)(TRESTResponseDTO* resposta, TRESTRequestRecord requisicao);

// The record that points into the request's texts.
TRESTRequestRecord RegistroDaRequisicao(const TRESTRequestDTO& requisicao);

}  // namespace foundation
