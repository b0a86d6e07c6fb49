#pragma once
// The four answer documents of the Integrador exchange. Each has the
// document element "Integrador" (no namespace) holding
//   Identificador / Valor (integer)
//   IntegradorResposta / Codigo, Valor
//   Resposta / the children of its kind
// and each kind is a unit of its own: a class of one never stands for the
// namesake of another.
#include <cstdint>
#include <string>

#include "bindings/integrador/no_xml.h"

namespace bindings::integrador {

class TXMLIdentificadorRespostaType {
public:
    explicit TXMLIdentificadorRespostaType(NoXml no) : no_(std::move(no)) {}
    int32_t Valor() const { return no_.InteiroFilho("Valor"); }
    void SetValor(int32_t v) const { no_.DefinirTextoFilho("Valor", std::to_string(v)); }

private:
    NoXml no_;
};

class TXMLIntegradorRespostaType {
public:
    explicit TXMLIntegradorRespostaType(NoXml no) : no_(std::move(no)) {}
    std::string Codigo() const { return no_.TextoFilho("Codigo"); }
    std::string Valor() const { return no_.TextoFilho("Valor"); }

private:
    NoXml no_;
};

// The document element of an answer whose "Resposta" is an R.
template <class R>
class TXMLIntegradorRespostaDocumento {
public:
    explicit TXMLIntegradorRespostaDocumento(NoXml no) : no_(std::move(no)) {}
    TXMLIdentificadorRespostaType Identificador() const {
        return TXMLIdentificadorRespostaType(no_.Filho("Identificador"));
    }
    TXMLIntegradorRespostaType IntegradorResposta() const {
        return TXMLIntegradorRespostaType(no_.Filho("IntegradorResposta"));
    }
    R Resposta() const { return R(no_.Filho("Resposta")); }

private:
    NoXml no_;
};

// The document element of an answer file: "Interface not supported" when
// it is not "Integrador" without namespace; the parser's message when the
// file cannot be read as XML.
NoXml CarregarRaizIntegrador(const std::string& arquivo);

// Kind 0: the fiscal answer, "retorno" the MFE's "|"-separated text.
namespace retorno_fiscal {
class TXMLRespostaType {
public:
    explicit TXMLRespostaType(NoXml no) : no_(std::move(no)) {}
    std::string retorno() const { return no_.TextoFilho("retorno"); }

private:
    NoXml no_;
};
using TXMLIntegradorType = TXMLIntegradorRespostaDocumento<TXMLRespostaType>;
inline TXMLIntegradorType LoadIntegradorRetorno(const std::string& arquivo) {
    return TXMLIntegradorType(CarregarRaizIntegrador(arquivo));
}
inline TXMLIntegradorType NewIntegradorRetorno() { return TXMLIntegradorType(NovoDocumentoXml("Integrador")); }
}  // namespace retorno_fiscal

// Kind 1: the payment answer.
namespace retorno_pagamento {
class TXMLRespostaType {
public:
    explicit TXMLRespostaType(NoXml no) : no_(std::move(no)) {}
    int32_t IdPagamento() const { return no_.InteiroFilho("IdPagamento"); }
    std::string Mensagem() const { return no_.TextoFilho("Mensagem"); }
    std::string StatusPagamento() const { return no_.TextoFilho("StatusPagamento"); }

private:
    NoXml no_;
};
using TXMLIntegradorType = TXMLIntegradorRespostaDocumento<TXMLRespostaType>;
inline TXMLIntegradorType LoadIntegradorPagamento(const std::string& arquivo) {
    return TXMLIntegradorType(CarregarRaizIntegrador(arquivo));
}
inline TXMLIntegradorType NewIntegradorPagamento() { return TXMLIntegradorType(NovoDocumentoXml("Integrador")); }
}  // namespace retorno_pagamento

// Kind 2: the card validator's answer.
namespace retorno_validador {
class TXMLRespostaType {
public:
    explicit TXMLRespostaType(NoXml no) : no_(std::move(no)) {}
    std::string CodigoAutorizacao() const { return no_.TextoFilho("CodigoAutorizacao"); }
    int32_t Bin() const { return no_.InteiroFilho("Bin"); }
    std::string DonoCartao() const { return no_.TextoFilho("DonoCartao"); }
    std::string DataExpiracao() const { return no_.TextoFilho("DataExpiracao"); }
    std::string InstituicaoFinanceira() const { return no_.TextoFilho("InstituicaoFinanceira"); }
    int32_t Parcelas() const { return no_.InteiroFilho("Parcelas"); }
    int32_t UltimosQuatroDigitos() const { return no_.InteiroFilho("UltimosQuatroDigitos"); }
    int32_t CodigoPagamento() const { return no_.InteiroFilho("CodigoPagamento"); }
    // Read through its value: an empty element fails.
    std::string ValorPagamento() const { return no_.ValorTextoFilho("ValorPagamento"); }
    int32_t IdFila() const { return no_.InteiroFilho("IdFila"); }
    std::string Tipo() const { return no_.TextoFilho("Tipo"); }

private:
    NoXml no_;
};
using TXMLIntegradorType = TXMLIntegradorRespostaDocumento<TXMLRespostaType>;
inline TXMLIntegradorType LoadIntegradorValidador(const std::string& arquivo) {
    return TXMLIntegradorType(CarregarRaizIntegrador(arquivo));
}
inline TXMLIntegradorType NewIntegradorValidador() { return TXMLIntegradorType(NovoDocumentoXml("Integrador")); }
}  // namespace retorno_validador

// Kind 3: the fiscal answer with an integer "retorno".
namespace resposta_fiscal {
class TXMLRespostaType {
public:
    explicit TXMLRespostaType(NoXml no) : no_(std::move(no)) {}
    int32_t retorno() const { return no_.InteiroFilho("retorno"); }

private:
    NoXml no_;
};
using TXMLIntegradorType = TXMLIntegradorRespostaDocumento<TXMLRespostaType>;
inline TXMLIntegradorType LoadIntegradorResposta(const std::string& arquivo) {
    return TXMLIntegradorType(CarregarRaizIntegrador(arquivo));
}
inline TXMLIntegradorType NewIntegradorResposta() { return TXMLIntegradorType(NovoDocumentoXml("Integrador")); }
}  // namespace resposta_fiscal

}  // namespace bindings::integrador
