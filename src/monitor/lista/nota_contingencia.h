#pragma once
#include <string>

#include "foundation/erp/identidade_nota.h"
#include "foundation/util/date_time.h"

namespace monitor {

// Status texts of a row of the contingency list.
inline constexpr const char* kStatusRejeitada = "Rejeitada";
inline constexpr const char* kStatusDenegada = "Denegada";
inline constexpr const char* kStatusAguardando = "Aguardando transmissão";
inline constexpr const char* kStatusTransmitindo = "Transmitindo";
inline constexpr const char* kStatusPrazoExpirado = "Prazo Expirado";
inline constexpr const char* kNaoTransmitida = "Não Transmitida";

// One row of the contingency list: what the grid shows and what a run or a
// regeneration needs of the note.
struct TNotaContingencia {
    foundation::TIdentidadeNota Nota;  // the row's note, checked when the row was read
    std::string NumeroNF;
    std::string Serie;  // shown form ("001", "091"...)
    foundation::DateTime DataEmissao;
    std::string HoraEmissao;  // "hh:mm"
    std::string Status;
    std::string UltimaTentativa;
    std::string UltimoRetorno;
    std::string MARCADOR = "N";  // "S" marked
    std::string IndStatus;       // COMPLNFCE.STATUS
    std::string ChaveAcesso;
    std::string CodPedido;
    std::string ChaveAcessoOriginal;
    std::string NFCeAssinada;  // "S" when a signed XML is stored

    bool Marcada() const { return MARCADOR == "S"; }
    // A denied note, also once its status text reads "Prazo Expirado":
    // such a row is never marked by "Marcar Todas" and keeps Transmit and
    // Regenerate disabled while it is marked.
    bool Denegada() const { return IndStatus == "D" || Status == kStatusDenegada; }
};

}  // namespace monitor
