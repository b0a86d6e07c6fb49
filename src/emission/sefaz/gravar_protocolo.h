#pragma once
#include <string>
#include <vector>
#include <algorithm>

#include "emission/sefaz/montar_nfe_proc.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

class TXMLTRetConsReciNFe;

// The notes of one batch: parallel lists of number, series (numeric form)
// and access key; the first entry is the note transmitted.
struct NotasLote {
    std::vector<std::string> numeros;
    std::vector<std::string> series;
    std::vector<std::string> chaves;
    size_t Quantidade() const { return std::min({numeros.size(), series.size(), chaves.size()}); }
};

// Result of a recording that found and recorded the note's decision.
inline constexpr const char* kProcessado = "Processado";

// The text when SEFAZ's batch answer holds no protocol for the transmitted
// note: nothing is recorded, and it is no authorisation.
std::string TextoSemProtocolo(const std::string& chave);

// Records SEFAZ's decision on every note of the lists that the batch
// result (cStat 104) carries, each in its own transaction: status A (100,
// 150; with nfeProc, protocol and its moment, queued for publication), D
// (301, 205; result xMotivo + " junto a SEFAZ.") or R (result xMotivo),
// StatusProc and DataHoraEmissao. Returns "Processado" when the first note
// was authorised, its reason when not, and TextoSemProtocolo when the
// answer has no protocol for it. A failed write rolls back and raises.
std::string FGravaProtocolo(foundation::SqlConnection& conexao, const TXMLTRetConsReciNFe& retorno,
                            const std::string& codEmpresa, const NotasLote& notas);

// The same for the single infProt of a synchronous answer; an authorised
// answer's cMsg/xMsg go to CODMENSAGEMSEFAZ/MENSAGEMSEFAZ, a denial returns
// xMotivo without the suffix.
std::string FGravaProtocoloSincNFCE(foundation::SqlConnection& conexao, const InfProtLido& inf,
                                    const std::string& codEmpresa, const NotasLote& notas);

}  // namespace emission
