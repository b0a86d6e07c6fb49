#include "emission/documents/processa_retorno_evento_xml.h"
#include "emission/documents/textos_sefaz.h"

namespace emission {

// Kept apart from the other texts: it is the only one that needs the database.
std::string TratarRetornoEvento(foundation::SqlConnection& conexao, const std::string& arquivo) {
    TProcessaRetornoEventoXML retorno(conexao, arquivo);
    const bool registrado = retorno.GetCStat() == "135" || retorno.GetCStat() == "155";
    if (registrado && retorno.TemEvento()) return {};
    // Only the event's own status registers it: a batch status that reads as
    // a registration must not pass for one.
    if (registrado)
        return "O cancelamento não foi registrado: a resposta da SEFAZ não traz o evento. Lote: " +
               retorno.GetXMotivo();
    return retorno.GetXMotivo();
}

}  // namespace emission
