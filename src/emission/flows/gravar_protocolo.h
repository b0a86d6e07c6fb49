#pragma once
#include <string>
#include <vector>
#include <algorithm>

#include "emission/flows/montar_nfe_proc.h"
#include "foundation/erp/identidade_nota.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

class TXMLTRetConsReciNFe;

// The notes of one batch as the generation lists them: parallel lists of
// number, series and access key; the first entry is the note transmitted.
struct NotasLote {
    std::vector<std::string> numeros;
    std::vector<std::string> series;
    std::vector<std::string> chaves;
    size_t Quantidade() const { return std::min({numeros.size(), series.size(), chaves.size()}); }
    // Entry i as a note of the company; raises when it names no valid note.
    foundation::TIdentidadeNota Nota(size_t i, const std::string& codEmpresa) const {
        return foundation::TIdentidadeNota(codEmpresa, numeros.at(i), series.at(i), chaves.at(i));
    }
};

// Result of a recording that found and recorded the note's decision.
inline constexpr const char* kProcessado = "Processado";

// The text when SEFAZ's batch answer holds no protocol for the transmitted
// note: nothing is recorded, and it is no authorisation.
std::string TextoSemProtocolo(const std::string& chave);

// Empty when an authorisation (cStat 100 or 150) carries what recording it
// needs: its 15-digit protocol number and the moment SEFAZ received the
// note; otherwise the text naming what is missing (the note is not recorded
// as authorised). `semNumero`: the answer form carries no protocol number
// at all (the Amazonas batch result), so only the moment is required.
std::string FaltaNaAutorizacao(const std::string& chave, const std::string& nProt, const std::string& dhRecbto,
                               bool semNumero = false);

// SEFAZ denied the note's use (301, 205): it is recorded D, with its
// protocol, by every road that records SEFAZ's decision.
bool UsoDenegado(const std::string& cStat);

// SEFAZ already holds the note (its earlier answer was lost): no decision
// of its own, the consultation tells what SEFAZ holds.
inline bool Duplicidade(const std::string& cStat) { return cStat == "204"; }

// Records SEFAZ's decision on every note of the lists that the batch
// result (cStat 104) carries, each in its own transaction: status A (100,
// 150; with nfeProc, protocol and its moment, queued for publication), D
// (301, 205; result xMotivo + " junto a SEFAZ.") or R (result xMotivo),
// StatusProc and DataHoraEmissao. A duplicate (204) and an authorisation
// without its protocol or moment (FaltaNaAutorizacao) change nothing.
// Returns "Processado" when the first note was authorised, its reason when
// not, and TextoSemProtocolo when the answer has no protocol for it. A
// failed write rolls back and raises.
std::string FGravaProtocolo(foundation::SqlConnection& conexao, const TXMLTRetConsReciNFe& retorno,
                            const std::string& codEmpresa, const NotasLote& notas);

// The same for the single infProt of a synchronous answer; an authorised
// answer's cMsg/xMsg go to CODMENSAGEMSEFAZ/MENSAGEMSEFAZ, a denial returns
// xMotivo without the suffix. `semNumero`: the answer's form carries no
// protocol number (see FaltaNaAutorizacao).
std::string FGravaProtocoloSincNFCE(foundation::SqlConnection& conexao, const InfProtLido& inf,
                                    const std::string& codEmpresa, const NotasLote& notas, bool semNumero = false);

}  // namespace emission
