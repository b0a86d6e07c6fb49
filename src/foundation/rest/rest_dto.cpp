/*
 * Fills the packed record with c_str() pointers and copies no text, so changing a string of the
 * request afterwards can leave its pointer dangling.
 */
#include "foundation/rest/rest_dto.h"

namespace foundation {

TRESTRequestRecord RegistroDaRequisicao(const TRESTRequestDTO& r) {
    TRESTRequestRecord registro;
    registro.Metodo = r.Metodo;
    registro.TipoCorpo = r.TipoCorpo;
    registro.UrlBase = r.UrlBase.c_str();
    registro.Rota = r.Rota.c_str();
    registro.Reservado = r.Reservado.c_str();
    registro.Cabecalho = r.Cabecalho.c_str();
    registro.UserAgent = r.UserAgent.c_str();
    registro.Corpo = r.Corpo.c_str();
    return registro;
}

}  // namespace foundation
