/*
 * Packs a row's texts into a single buffer and cuts them out again on request. The constructor
 * first turns known answers and status texts into codes and drops a repeated original key; Montar
 * then joins what is left and records where each text ends, and Campo reads by those ends. No text
 * can change in place, so DefinirStatus rebuilds the whole buffer.
 */
#include "monitor/lista/nota_contingencia.h"

#include <limits>
#include <stdexcept>

#include "monitor/lista/carregar_notas.h"

namespace monitor {
namespace {

// The answers a row keeps as a code: code k is kRetornosFixos[k - 1].
const char* const kRetornosFixos[] = {kRetornoDenegada, kRetornoSemCest, kRetornoSefazIndisponivel,
                                      kRetornoFalhaCanalSeguro};

// In the order of Situacao, whose values index this table; Outra follows the last entry and has no
// text here.
const char* const kTextosStatus[] = {kStatusAguardando, kStatusRejeitada, kStatusDenegada, kStatusPrazoExpirado,
                                     kStatusTransmitindo};

}  // namespace

TNotaContingencia::TNotaContingencia(const TCamposNota& campos)
    : dataEmissao_(campos.DataEmissao.Ticks()),
      ultimaTransmissao_(campos.UltimaTransmissao.Ticks()),
      dataEmissaoNula_(campos.DataEmissao.IsNull()),
      ultimaTransmissaoNula_(campos.UltimaTransmissao.IsNull()) {
    std::string_view retorno = campos.UltimoRetorno;
    for (uint8_t k = 0; k < std::size(kRetornosFixos); ++k)
        if (retorno == kRetornosFixos[k]) {
            // One above the index, because 0 means a stored text: kRetornoSemCest, at index 1,
            // becomes code 2. The emptied view then takes no room in the buffer.
            retornoFixo_ = k + 1;
            retorno = {};
            break;
        }
    status_ = SituacaoDoTexto(campos.Status);
    // Until a note is regenerated under another key its original key is
    // its key: the row keeps it once.
    chaveOriginalIgual_ = !campos.ChaveAcesso.empty() && campos.ChaveAcessoOriginal == campos.ChaveAcesso;
    // These must follow the order of Texto, since Montar and Campo know a text by its position
    // alone.
    Montar({campos.CodEmpresa, campos.NumeroNF, campos.SerieNota, campos.Serie, campos.HoraEmissao,
            status_ == Situacao::Outra ? campos.Status : std::string_view(), campos.IndStatus, campos.ChaveAcesso,
            campos.CodPedido, chaveOriginalIgual_ ? std::string_view() : campos.ChaveAcessoOriginal, retorno});
}

// The match is exact, so a text differing in a single byte becomes Outra and has to be kept in the
// buffer.
TNotaContingencia::Situacao TNotaContingencia::SituacaoDoTexto(std::string_view status) {
    for (uint8_t k = 0; k < std::size(kTextosStatus); ++k)
        if (status == kTextosStatus[k]) return static_cast<Situacao>(k);
    return Situacao::Outra;
}

void TNotaContingencia::Montar(const std::array<std::string_view, cQuantidade>& textos) {
    size_t tamanho = 0;
    for (const auto& texto : textos) tamanho += texto.size();
    std::string buffer;
    buffer.reserve(tamanho);
    for (size_t k = 0; k < textos.size(); ++k) {
        buffer.append(textos[k]);
        // The last text gets no stored end, so its length is free of the 16-bit limit below.
        if (k + 1 == textos.size()) break;
        // Every column but the answer is a short one; a text that would not
        // fit the offsets is refused rather than cut.
        if (buffer.size() > std::numeric_limits<uint16_t>::max())
            throw std::length_error("Linha da lista de notas longa demais.");
        // Ends are running totals: first texts of 2, 5 and 1 bytes give 2, 7 and 8, and
        // Campo(cSerieNota) reads from 7 up to 8.
        fins_[k] = static_cast<uint16_t>(buffer.size());
    }
    textos_ = std::move(buffer);
}

std::array<std::string_view, TNotaContingencia::cQuantidade> TNotaContingencia::Textos() const {
    std::array<std::string_view, cQuantidade> textos;
    for (size_t k = 0; k < textos.size(); ++k) textos[k] = Campo(static_cast<Texto>(k));
    return textos;
}

std::string_view TNotaContingencia::Campo(Texto campo) const {
    const size_t inicio = campo == 0 ? 0 : fins_[campo - 1];
    const size_t fim = campo + 1 == cQuantidade ? textos_.size() : fins_[campo];
    return std::string_view(textos_).substr(inicio, fim - inicio);
}

foundation::TIdentidadeNota TNotaContingencia::Nota() const {
    // A default-built row has an empty buffer and gives a default identity.
    if (textos_.empty()) return {};
    return foundation::TIdentidadeNota(std::string(Campo(cCodEmpresa)), std::string(Campo(cNumeroNF)),
                                       std::string(Campo(cSerieNota)));
}

// Null is kept in its own flag, so no tick value has to stand for it.
foundation::DateTime TNotaContingencia::DataEmissao() const {
    return dataEmissaoNula_ ? foundation::DateTime() : foundation::DateTime::FromTicks(dataEmissao_);
}

std::string TNotaContingencia::Status() const {
    if (status_ == Situacao::Outra) return std::string(Campo(cStatus));
    return kTextosStatus[static_cast<size_t>(status_)];
}

std::string TNotaContingencia::UltimaTentativa() const {
    return TextoUltimaTentativa(ultimaTransmissaoNula_ ? foundation::DateTime()
                                                       : foundation::DateTime::FromTicks(ultimaTransmissao_));
}

std::string TNotaContingencia::UltimoRetorno() const {
    if (retornoFixo_ > 0) return kRetornosFixos[retornoFixo_ - 1];
    return std::string(Campo(cUltimoRetorno));
}

void TNotaContingencia::DefinirStatus(std::string_view status) {
    status_ = SituacaoDoTexto(status);
    // A status that has a code leaves its column empty, since Status() then answers from the
    // table.
    const std::string texto(status_ == Situacao::Outra ? status : std::string_view());
    const TNotaContingencia anterior = *this;  // the texts below are views of its buffer
    auto textos = anterior.Textos();
    textos[cStatus] = texto;
    Montar(textos);
}

}  // namespace monitor
