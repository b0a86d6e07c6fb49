#include "emission/documents/processa_retorno_evento_xml.h"
#include "emission/documents/texto.h"
#include "emission/documents/textos_sefaz.h"

namespace emission {

// Kept apart from the other texts: it is the only one that needs the database.
std::string TratarRetornoEvento(foundation::SqlConnection& conexao, const std::string& arquivo,
                                const std::string& chave) {
    TProcessaRetornoEventoXML retorno(conexao, arquivo);
    const bool registrado = retorno.GetCStat() == "135" || retorno.GetCStat() == "155";
    // Only the event's own status registers it: a batch status that reads as
    // a registration must not pass for one, nor an event of another note.
    if (registrado && !retorno.TemEvento())
        return "O cancelamento não foi registrado: a resposta da SEFAZ não traz o evento. Lote: " +
               retorno.GetXMotivo();
    const std::string chaveEvento = texto::Trim(retorno.GetChNFe());
    if (registrado && chaveEvento != texto::Trim(chave))
        return "O cancelamento não foi registrado: a resposta da SEFAZ traz o evento da chave de acesso " +
               chaveEvento + ", não o da nota de chave " + texto::Trim(chave) + ".";
    if (registrado) return {};
    return retorno.GetXMotivo();
}

}  // namespace emission
