#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

// SEFAZ's answers the list shows in the program's own words.
inline constexpr const char* kRetornoDenegada = "NFC-e denegada, irregularidade fiscal do emitente junto à SEFAZ.";
inline constexpr const char* kRetornoSemCest =
    "Status: 806 - Rejeição: Operação com ICMS-ST sem informação do CEST. Existem produtos sem CEST; a SEFAZ não "
    "retornou quais os itens. Favor verificar os itens dessa venda.";
inline constexpr const char* kRetornoSefazIndisponivel = "A SEFAZ está indisponível no momento tente mais tarde.";
inline constexpr const char* kRetornoFalhaCanalSeguro =
    "Falha na comunicação com a SEFAZ. Verifique o certificado digital e suas cadeias.";

// What a row is made of: the note's columns as read (texts are only looked
// at while the row is built).
struct TCamposNota {
    std::string_view CodEmpresa;
    std::string_view NumeroNF;   // as the note's identity holds it
    std::string_view SerieNota;  // the series the note's identity entered with
    std::string_view Serie;      // shown form ("001", "091"...)
    foundation::DateTime DataEmissao;
    std::string_view HoraEmissao;  // "hh:mm"
    std::string_view Status;
    foundation::DateTime UltimaTransmissao;  // null when never attempted
    std::string_view UltimoRetorno;
    std::string_view IndStatus;  // COMPLNFCE.STATUS
    std::string_view ChaveAcesso;
    std::string_view CodPedido;
    std::string_view ChaveAcessoOriginal;
};

// One row of the contingency list: what the grid shows and what a run or a
// regeneration needs of the note. A list holds tens of thousands of them
// for the program's life, so a row keeps its texts in one buffer, the
// status and the program's own answer texts as small codes and its moments
// as numbers; the accessors give the columns' texts.
class TNotaContingencia {
public:
    TNotaContingencia() = default;
    explicit TNotaContingencia(const TCamposNota& campos);

    // The row's note, checked when the row was read; built on each call.
    foundation::TIdentidadeNota Nota() const;
    std::string NumeroNF() const { return std::string(Campo(cNumeroNF)); }
    std::string Serie() const { return std::string(Campo(cSerie)); }  // shown form
    foundation::DateTime DataEmissao() const;
    std::string HoraEmissao() const { return std::string(Campo(cHoraEmissao)); }
    std::string Status() const;
    std::string UltimaTentativa() const;  // "dd/mm/yyyy hh:mm:ss" or "Não Transmitida"
    std::string UltimoRetorno() const;
    std::string MARCADOR() const { return marcada_ ? "S" : "N"; }
    std::string IndStatus() const { return std::string(Campo(cIndStatus)); }
    std::string ChaveAcesso() const { return std::string(Campo(cChaveAcesso)); }
    std::string CodPedido() const { return std::string(Campo(cCodPedido)); }
    std::string ChaveAcessoOriginal() const {
        return std::string(Campo(chaveOriginalIgual_ ? cChaveAcesso : cChaveAcessoOriginal));
    }

    // The row shows this number and series (as NumeroNF and Serie give them).
    bool Mostra(std::string_view numero, std::string_view serie) const {
        return Campo(cNumeroNF) == numero && Campo(cSerie) == serie;
    }

    bool Marcada() const { return marcada_; }
    void Marcar(bool marcada) { marcada_ = marcada; }
    // A run's text for the row ("Transmitindo").
    void DefinirStatus(std::string_view status);
    // A waiting note ("T").
    bool Pendente() const { return Campo(cIndStatus) == "T"; }
    // A denied note, also once its status text reads "Prazo Expirado":
    // such a row is never marked by "Marcar Todas" and keeps Transmit and
    // Regenerate disabled while it is marked.
    bool Denegada() const { return Campo(cIndStatus) == "D" || status_ == Situacao::Denegada; }

private:
    enum Texto : uint8_t {
        cCodEmpresa,
        cNumeroNF,
        cSerieNota,
        cSerie,
        cHoraEmissao,
        cStatus,  // only for a status text of no code of its own
        cIndStatus,
        cChaveAcesso,
        cCodPedido,
        cChaveAcessoOriginal,
        cUltimoRetorno,  // last: it runs to the buffer's end
        cQuantidade
    };
    enum class Situacao : uint8_t { Aguardando, Rejeitada, Denegada, PrazoExpirado, Transmitindo, Outra };

    std::string_view Campo(Texto campo) const;
    void Montar(const std::array<std::string_view, cQuantidade>& textos);
    std::array<std::string_view, cQuantidade> Textos() const;
    static Situacao SituacaoDoTexto(std::string_view status);

    std::string textos_;                       // the texts one after the other
    std::array<uint16_t, cQuantidade - 1> fins_{};  // where each text but the last ends
    int64_t dataEmissao_ = 0;
    int64_t ultimaTransmissao_ = 0;
    bool dataEmissaoNula_ = true;
    bool ultimaTransmissaoNula_ = true;
    bool marcada_ = false;
    bool chaveOriginalIgual_ = false;  // the original key is the key (kept once)
    Situacao status_ = Situacao::Aguardando;
    uint8_t retornoFixo_ = 0;  // 1.. one of the program's own answer texts, 0 the stored text
};

}  // namespace monitor
