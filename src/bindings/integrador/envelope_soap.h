#pragma once
// The SOAP 1.2 envelope of SEFAZ's answer to an authorisation batch, as the
// Integrador hands it back:
//   Envelope / Header / nfeCabecMsg / versaoDados, cUF (integer)
//            / Body / nfeAutorizacaoLoteResult / retEnviNFe @versao / tpAmb, verAplic, cStat, xMotivo, cUF, dhRecbto
// Every element is looked up in the envelope's namespace, so children that
// SEFAZ writes in the NF-e web-service namespace are not reached through
// these accessors; the Body itself and its XML text are.
#include <cstdint>
#include <string>

#include "bindings/integrador/no_xml.h"

namespace bindings::integrador::soap12 {

extern const char* const kNamespaceSoap12;  // the SOAP 1.2 envelope namespace

class TXMLRetEnviNFeType {
public:
    explicit TXMLRetEnviNFeType(NoXml no) : no_(std::move(no)) {}
    std::string versao() const { return no_.Atributo("versao"); }
    int32_t tpAmb() const { return no_.InteiroFilho("tpAmb"); }
    std::string verAplic() const { return no_.TextoFilho("verAplic"); }
    int32_t cStat() const { return no_.InteiroFilho("cStat"); }
    std::string xMotivo() const { return no_.TextoFilho("xMotivo"); }
    int32_t cUF() const { return no_.InteiroFilho("cUF"); }
    std::string dhRecbto() const { return no_.TextoFilho("dhRecbto"); }

private:
    NoXml no_;
};

class TXMLNfeAutorizacaoLoteResultType {
public:
    explicit TXMLNfeAutorizacaoLoteResultType(NoXml no) : no_(std::move(no)) {}
    TXMLRetEnviNFeType retEnviNFe() const { return TXMLRetEnviNFeType(no_.Filho("retEnviNFe")); }

private:
    NoXml no_;
};

class TXMLBodyType {
public:
    explicit TXMLBodyType(NoXml no) : no_(std::move(no)) {}
    TXMLNfeAutorizacaoLoteResultType nfeAutorizacaoLoteResult() const {
        return TXMLNfeAutorizacaoLoteResultType(no_.Filho("nfeAutorizacaoLoteResult"));
    }
    // The element with its content as XML text.
    std::string XML() const { return no_.XML(); }

private:
    NoXml no_;
};

class TXMLNfeCabecMsgType {
public:
    explicit TXMLNfeCabecMsgType(NoXml no) : no_(std::move(no)) {}
    std::string versaoDados() const { return no_.TextoFilho("versaoDados"); }
    int32_t cUF() const { return no_.InteiroFilho("cUF"); }

private:
    NoXml no_;
};

class TXMLHeaderType {
public:
    explicit TXMLHeaderType(NoXml no) : no_(std::move(no)) {}
    TXMLNfeCabecMsgType nfeCabecMsg() const { return TXMLNfeCabecMsgType(no_.Filho("nfeCabecMsg")); }

private:
    NoXml no_;
};

class TXMLEnvelopeType {
public:
    explicit TXMLEnvelopeType(NoXml no) : no_(std::move(no)) {}
    TXMLHeaderType Header() const { return TXMLHeaderType(no_.Filho("Header")); }
    TXMLBodyType Body() const { return TXMLBodyType(no_.Filho("Body")); }

private:
    NoXml no_;
};

// The envelope of an XML text: the parser's message when it is not
// well-formed; "Interface not supported" when its document element is not
// "Envelope" in the SOAP 1.2 namespace (compared without regard to case).
TXMLEnvelopeType LoadEnvelopeSoap(const std::string& texto);

}  // namespace bindings::integrador::soap12
